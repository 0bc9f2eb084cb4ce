#!/usr/bin/env bash
# Cold write figures: one fresh process per library, size and run, timed whole. Each run is
# paired with one that builds the same document and does not write it, so that "write" is what
# the write adds to a whole process (its page faults and the release of the text included).
# Wall time as asked of a tool; processor time (user + system) beside it, which a busy machine
# disturbs less. "in-proc" is the write alone, timed (wall) inside the process. Best of RUNS each.
#
#   bench/xml_write_cold.sh [sizes...]      e.g. bench/xml_write_cold.sh 10000 100000 1000000
# Environment: RUNS (default 5), LIBRARIES (default: korvane pugixml tinyxml2 libxml2),
# BENCH (default build/bench/bench/xml_write_bench).
set -euo pipefail
cd "$(dirname "$0")/.."
BENCH=${BENCH:-build/bench/bench/xml_write_bench}
RUNS=${RUNS:-5}
read -r -a LIBRARIES <<<"${LIBRARIES:-korvane pugixml tinyxml2 libxml2}"
SIZES=("$@")
[ ${#SIZES[@]} -gt 0 ] || SIZES=(10000 100000 1000000)

# "wall cpu" in milliseconds for one process of the bench with the given arguments.
TIMEFORMAT='%3R %3U %3S'
measure() {
  local times
  times=$({ time "$BENCH" "$@" >/dev/null; } 2>&1)
  awk '{ printf "%d %d\n", $1 * 1000, ($2 + $3) * 1000 }' <<<"$times"
}

min() { printf '%s\n' "$@" | sort -n | head -1; }

printf '%-8s %-9s %27s %27s %11s\n' "" "" "------ whole process wall" "------ whole process cpu" ""
printf '%-8s %-9s %9s %8s %8s %9s %8s %8s %11s\n' \
  entries library "with" "build" "write" "with" "build" "write" "in-proc ms"
for n in "${SIZES[@]}"; do
  for library in "${LIBRARIES[@]}"; do
    wall=() cpu=() buildWall=() buildCpu=() inside=()
    for ((r = 0; r < RUNS; r++)); do
      read -r w c < <(measure --cold "$library" "$n")
      wall+=("$w") cpu+=("$c")
      read -r w c < <(measure --cold "$library" "$n" build-only)
      buildWall+=("$w") buildCpu+=("$c")
      line=$("$BENCH" --cold "$library" "$n")
      inside+=("$(awk '{ for (i = 1; i < NF; i++) if ($(i + 1) == "ms") printf "%d", $i * 1000 }' <<<"$line")")
    done
    awk -v n="$n" -v l="$library" -v w="$(min "${wall[@]}")" -v bw="$(min "${buildWall[@]}")" \
      -v c="$(min "${cpu[@]}")" -v bc="$(min "${buildCpu[@]}")" -v i="$(min "${inside[@]}")" 'BEGIN {
      printf "%-8s %-9s %9d %8d %8d %9d %8d %8d %11.1f\n", n, l, w, bw, w - bw, c, bc, c - bc, i / 1000 }'
  done
done
