#!/usr/bin/env bash
# Cold parse of a file: one fresh process per library, size and run, each loading the filter list
# file through its own file loading and releasing the tree, timed whole by GNU time (wall time and
# the peak resident memory of the whole process). The median of RUNS each, and the peak memory as
# a multiple of the file's size.
#
#   bench/xml_parse_cold.sh [sizes...]      e.g. bench/xml_parse_cold.sh 100000 1000000
# Environment: RUNS (default 5), LIBRARIES (default: korvane pugixml tinyxml2 libxml2),
# BENCH (default build/bench/bench/xml_parse_bench), WORK (default /tmp/korvane-parse-cold).
set -euo pipefail
cd "$(dirname "$0")/.."
BENCH=${BENCH:-build/bench/bench/xml_parse_bench}
RUNS=${RUNS:-5}
WORK=${WORK:-/tmp/korvane-parse-cold}
read -r -a LIBRARIES <<<"${LIBRARIES:-korvane pugixml tinyxml2 libxml2}"
SIZES=("$@")
[ ${#SIZES[@]} -gt 0 ] || SIZES=(100000 1000000)
[ -x /usr/bin/time ] || bash scripts/deps.sh time
mkdir -p "$WORK"

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf '%-8s %-9s %12s %9s %10s %8s\n' entries library "file bytes" "wall ms" "peak MB" "x file"
for n in "${SIZES[@]}"; do
  # Our entries are named by their index; the peers need a letter in front (XML names).
  [ -f "$WORK/$n.xml" ] || "$BENCH" --save "$n" "$WORK/$n.xml"
  [ -f "$WORK/$n-e.xml" ] || "$BENCH" --save "$n" "$WORK/$n-e.xml" prefixed
  for library in "${LIBRARIES[@]}"; do
    file="$WORK/$n-e.xml"
    [ "$library" = korvane ] && file="$WORK/$n.xml"
    walls=() peaks=()
    for ((r = 0; r < RUNS; r++)); do
      read -r wall peak < <({ /usr/bin/time -f '%e %M' "$BENCH" --cold-file "$library" "$file" >/dev/null; } 2>&1 | tail -1)
      walls+=("$(awk -v w="$wall" 'BEGIN { printf "%d", w * 1000 }')") peaks+=("$peak")
    done
    bytes=$(stat -c %s "$file")
    wall=$(median "${walls[@]}") peak=$(median "${peaks[@]}")
    awk -v n="$n" -v l="$library" -v b="$bytes" -v w="$wall" -v p="$peak" \
      'BEGIN { printf "%-8s %-9s %12d %9d %10.1f %8.2f\n", n, l, b, w, p * 1024 / 1e6, p * 1024 / b }'
  done
done
