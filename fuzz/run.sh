#!/usr/bin/env bash
# Builds the fuzz preset and runs every fuzz target for the given number of seconds (default 60)
# on a copy of its seed corpus (fuzz/corpus/<name without _fuzz>/), so the repository stays as
# it is. Exits non-zero when a target finds anything.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"

cmake --preset fuzz
cmake --build --preset fuzz

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
for source in fuzz/*_fuzz.cpp; do
  name="$(basename "$source" .cpp)"
  binary="build/fuzz/fuzz/$name"
  corpus="$work/$name/corpus"
  mkdir -p "$corpus" "$work/$name/artifacts"
  seeds="fuzz/corpus/${name%_fuzz}"
  if [ -d "$seeds" ]; then cp -R "$seeds"/. "$corpus"/; fi
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$work/$name/artifacts/")
  if [ -f "fuzz/${name%_fuzz}.dict" ]; then options+=(-dict="fuzz/${name%_fuzz}.dict"); fi
  echo "=== $name for ${seconds}s"
  if ! "$binary" "${options[@]}" "$corpus"; then
    echo "$name: finding, input kept below:"
    for artifact in "$work/$name/artifacts/"*; do
      [ -f "$artifact" ] && { echo "--- $artifact"; od -c "$artifact" | head -40; }
    done
    status=1
  fi
done
exit "$status"
