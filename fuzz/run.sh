#!/usr/bin/env bash
# Builds the fuzz preset and runs fuzz targets on a copy of their seed corpora
# (fuzz/corpus/<name without _fuzz>/), so the repository stays as it is. Exits non-zero when a
# target finds anything.
#
#   fuzz/run.sh [SECONDS] [TARGET...]
#
# SECONDS (default 60) is each target's time; TARGETs (e.g. merge_fuzz) pick some, all by default.
# The whole run is kept within FUZZ_TOTAL_SECONDS (default 240; 0 for no limit) by sharing it
# evenly when the targets' times would add up to more.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
total="${FUZZ_TOTAL_SECONDS:-240}"

cmake --preset fuzz
cmake --build --preset fuzz -j2

targets=()
if [ $# -gt 0 ]; then
  targets=("$@")
else
  for source in fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi
if [ "$total" -gt 0 ] && [ $((seconds * ${#targets[@]})) -gt "$total" ]; then
  seconds=$((total / ${#targets[@]}))
  [ "$seconds" -ge 1 ] || seconds=1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
for name in "${targets[@]}"; do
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
