#!/usr/bin/env bash
# The figures of the benchmarks page in one run, and its chart: warm parse and write of the four
# libraries at 10^4, 10^5 and 10^6 entries (libraries in turn, medians), the cold load of a file
# (whole process: wall time and peak memory), and the tool's merge against the team's reference.
#
#   bench/figures.sh [OUT]      (default build/figures: figures.txt and figures.png)
# Needs the bench preset's build (bench/setup.sh, cmake --preset bench, cmake --build --preset
# bench) and the shared comparison script beside the repository (SHARED_BENCH, see
# bench/tovu_merge_bench.sh). Run it on a quiet machine.
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=${1:-build/figures}
BENCH_DIR=${BENCH_DIR:-build/bench/bench}
mkdir -p "$OUT"
bash scripts/deps.sh python3-matplotlib >/dev/null
{
  echo "# machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(free -g | awk '/Mem:/ {print $2}') GiB"
  echo "# date: $(date -u +%Y-%m-%dT%H:%MZ), commit $(git rev-parse --short HEAD)"
  echo "=== parse"
  "$BENCH_DIR/xml_parse_bench" --interleaved
  echo "=== write"
  "$BENCH_DIR/xml_write_bench" --interleaved
  echo "=== cold load of a file"
  RUNS=${COLD_RUNS:-3} BENCH="$BENCH_DIR/xml_parse_bench" bench/xml_parse_cold.sh 100000 1000000
  echo "=== merge"
  RUNS=${MERGE_RUNS:-3} bench/tovu_merge_bench.sh 100000 1000000
} | tee "$OUT/figures.txt"
/usr/bin/python3 bench/plot_figures.py "$OUT/figures.txt" "$OUT/figures.png"
echo "chart: $OUT/figures.png"
