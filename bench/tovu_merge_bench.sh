#!/usr/bin/env bash
# Whole-process timing of `tovu -compact` against a reference merge written with pugixml and a
# hash set (bench/pugixml_merge_bench.cpp), on generated lists of 10^4, 10^5 and 10^6 entries:
# a list file, its ".old" and a new list of N entries each, half of the new names already in
# the ".old". Each program runs RUNS times (median taken) on a fresh copy of the list file, the
# cache warm from the copy; both write the same bytes, which the script checks. Peak memory is
# the largest resident size over the runs (GNU time).
#
#   bench/tovu_merge_bench.sh [sizes...]      e.g. bench/tovu_merge_bench.sh 10000 100000
# Columns: median wall seconds, median user+system seconds and peak resident MB of tovu and of
# the reference, then the ratios tovu / reference of wall and of cpu time.
# Environment: BUILD (build folder, default build/merge-bench), WORK (data folder, default
# $BUILD/data), RUNS (default 5).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build/merge-bench}
WORK=${WORK:-$BUILD/data}
RUNS=${RUNS:-5}
SIZES=("$@")
[ ${#SIZES[@]} -gt 0 ] || SIZES=(10000 100000 1000000)

bash bench/setup.sh >/dev/null
bash scripts/deps.sh time >/dev/null
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_BENCH=ON -DKORVANE_TESTS=OFF >/dev/null
cmake --build "$BUILD" --target tovu pugixml_merge_bench -j2 >/dev/null
TOVU=$BUILD/tovu
REFERENCE=$BUILD/bench/pugixml_merge_bench

# gen <N> <kind> <file>: kind old (Filter-i), list (Filter-i, other patterns), new (even i known).
gen() { bash scripts/gen-filter-list.sh "$@"; }

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
maximum() { sort -n | tail -1; }

# run <label> <dir> <command...>: RUNS timed runs; prints "median-wall-s median-cpu-s peak-kb"
# (cpu: user + system time, which other load on the machine disturbs less than wall time).
run() {
  local dir=$2; shift 2
  local times=() cpus=() mems=()
  for _ in $(seq "$RUNS"); do
    cp "$dir/list.orig" "$dir/list.xml"
    sync "$dir/list.xml"
    local start end
    start=$(date +%s%N)
    /usr/bin/time -f "%U %S %M" -o "$dir/time.txt" "$@" >/dev/null
    end=$(date +%s%N)
    times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')")
    read -r user sys mem < <(tail -1 "$dir/time.txt")
    cpus+=("$(awk -v a="$user" -v b="$sys" 'BEGIN { printf "%.2f", a + b }')")
    mems+=("$mem")
  done
  echo "$(printf '%s\n' "${times[@]}" | median) $(printf '%s\n' "${cpus[@]}" | median) $(printf '%s\n' "${mems[@]}" | maximum)"
}

printf '%-8s %9s %9s %8s %9s %9s %8s %7s %7s %11s\n' entries "tovu s" "cpu s" "MB" "ref s" "cpu s" "MB" ratio "cpu" "list bytes"
declare -A TOVU_TIME TOVU_CPU
for n in "${SIZES[@]}"; do
  dir=$WORK/$n
  mkdir -p "$dir"
  gen "$n" old "$dir/list.old"
  gen "$n" list "$dir/list.orig"
  gen "$n" new "$dir/new.xml"

  # Same inputs, same output bytes.
  cp "$dir/list.orig" "$dir/list.xml"; "$TOVU" -compact "$dir/list.xml" "$dir/new.xml" >/dev/null
  mv "$dir/list.xml" "$dir/tovu.out"
  cp "$dir/list.orig" "$dir/list.xml"; "$REFERENCE" "$dir/list.old" "$dir/new.xml" "$dir/list.xml"
  if ! cmp -s "$dir/tovu.out" "$dir/list.xml"; then
    echo "outputs differ for $n entries: $dir/tovu.out $dir/list.xml" >&2
    exit 1
  fi

  read -r tovuTime tovuCpu tovuMem < <(run tovu "$dir" "$TOVU" -compact "$dir/list.xml" "$dir/new.xml")
  read -r refTime refCpu refMem < <(run reference "$dir" "$REFERENCE" "$dir/list.old" "$dir/new.xml" "$dir/list.xml")
  TOVU_TIME[$n]=$tovuTime
  TOVU_CPU[$n]=$tovuCpu
  printf '%-8s %9s %9s %8d %9s %9s %8d %7.2f %7.2f %11d\n' "$n" "$tovuTime" "$tovuCpu" $((tovuMem / 1024)) \
    "$refTime" "$refCpu" $((refMem / 1024)) "$(awk -v a="$tovuTime" -v b="$refTime" 'BEGIN { print a / b }')" \
    "$(awk -v a="$tovuCpu" -v b="$refCpu" 'BEGIN { print a / b }')" "$(stat -c %s "$dir/tovu.out")"
done
if [ -n "${TOVU_TIME[100000]:-}" ] && [ -n "${TOVU_TIME[1000000]:-}" ]; then
  echo "tovu 10^6 / 10^5: wall $(awk -v a="${TOVU_TIME[1000000]}" -v b="${TOVU_TIME[100000]}" 'BEGIN { printf "%.2f", a / b }')," \
    "cpu $(awk -v a="${TOVU_CPU[1000000]}" -v b="${TOVU_CPU[100000]}" 'BEGIN { printf "%.2f", a / b }')"
fi
