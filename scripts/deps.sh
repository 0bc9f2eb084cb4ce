#!/usr/bin/env bash
# Installs what building and testing need, when a fresh machine lacks it.
set -euo pipefail
packages=(cmake ninja-build g++ libgtest-dev "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi
