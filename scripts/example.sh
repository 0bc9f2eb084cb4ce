#!/usr/bin/env bash
# Builds tovu and merges copies of the example lists: examples/ itself stays untouched.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target tovu
work=build/example
rm -rf "$work" && mkdir -p "$work"
cp examples/filters.xml examples/filters.old examples/new.xml "$work"/
./build/release/tovu -compact "$work/filters.xml" "$work/new.xml"
echo "--- $work/filters.xml after the merge:"
cat "$work/filters.xml"
