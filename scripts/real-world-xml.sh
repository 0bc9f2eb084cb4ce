#!/usr/bin/env bash
# Loads the XML files of a few Debian packages with this project's parser and with libxml2 and
# compares what both make of them (tests/realworld/XmlDifferential.cpp). Installs the packages
# and libxml2's headers when missing; builds the comparison against the release libraries.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "=== real-world XML against libxml2"
# D-Bus keeps its XML configuration in the packages of its daemon and its buses.
sources=(shared-mime-info iso-codes fontconfig-config dbus-daemon dbus-system-bus-common dbus-session-bus-common)
packages=("${sources[@]}" libxml2-dev pkg-config)
missing=()
for p in "${packages[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake --preset release >/dev/null
cmake --build --preset release -j2 --target korvane_xml
out="build/release/xml-differential"
g++ -std=c++20 -O2 -Wall -Wextra -Wpedantic -Werror -I. -Ibuild/release/generated $(pkg-config --cflags libxml-2.0) \
  tests/realworld/XmlDifferential.cpp build/release/libkorvane_xml.a build/release/libkorvane_platform.a \
  $(pkg-config --libs libxml-2.0) -o "$out"

# Every file of the packages that begins (after white space) with "<", and the MIME type files
# that shared-mime-info's trigger generates from its package.
list="$(mktemp)"
trap 'rm -f "$list"' EXIT
for p in "${sources[@]}"; do dpkg -L "$p"; done | sort -u | while read -r f; do
  [ -f "$f" ] || continue
  case "$f" in *.gz | *.mo | *.so* | */bin/* | */sbin/*) continue ;; esac
  if head -c 200 "$f" | tr -d ' \t\r\n' | head -c 1 | grep -q '<'; then echo "$f"; fi
done > "$list"
find /usr/share/mime -name '*.xml' -type f >> "$list" 2>/dev/null || true
sort -u -o "$list" "$list"
"$out" < "$list"
