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
  options=(-y)
  # NO_RECOMMENDS=1 leaves out what the packages merely recommend (Wine's fonts and helpers).
  if [ "${NO_RECOMMENDS:-0}" = 1 ]; then options+=(--no-install-recommends); fi
  DEBIAN_FRONTEND=noninteractive apt-get install "${options[@]}" "${missing[@]}"
fi
