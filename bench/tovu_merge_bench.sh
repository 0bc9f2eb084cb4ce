#!/usr/bin/env bash
# Whole-process timing of `tovu -compact` against the team's reference merge, through the shared
# comparison script (kept outside this repository, beside it: ../shared/bench/compare_merge.sh),
# so that the figure this repository reports is the one the team compares against.
#
#   bench/tovu_merge_bench.sh [sizes...]      e.g. bench/tovu_merge_bench.sh 100000 1000000
# Environment: RUNS (default 3), SHARED_BENCH (folder of compare_merge.sh). tovu is the release
# preset's build.
set -euo pipefail
cd "$(dirname "$0")/.."
SHARED_BENCH=${SHARED_BENCH:-../shared/bench}
RUNS=${RUNS:-3}
SIZES=("$@")
[ ${#SIZES[@]} -gt 0 ] || SIZES=(100000 1000000)

if [ ! -f "$SHARED_BENCH/compare_merge.sh" ]; then
  echo "compare_merge.sh not found in $SHARED_BENCH (set SHARED_BENCH)" >&2
  exit 1
fi
bash scripts/deps.sh time python3 pkg-config libpugixml-dev >/dev/null
cmake --preset release >/dev/null
cmake --build --preset release --target tovu >/dev/null
for n in "${SIZES[@]}"; do
  echo "== $n entries"
  bash "$SHARED_BENCH/compare_merge.sh" build/release/tovu "$n" "$RUNS"
done
