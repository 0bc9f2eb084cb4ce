#!/usr/bin/env bash
# Kills "tovu -compact" with SIGKILL at random moments of its run on a large list, and checks after
# each kill that the list file holds the complete old document or the complete new one, byte for
# byte. Hidden temporary files a kill leaves beside the list are counted and removed.
#
#   scripts/crash-safety.sh [ITERATIONS] [ENTRIES]
#
# ITERATIONS defaults to 250, ENTRIES (of each list) to 20000. Uses the release build of tovu,
# building it when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
iterations="${1:-250}"
entries="${2:-20000}"

tovu="build/release/tovu"
if [ ! -x "$tovu" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j2 --target tovu
fi
tovu="$(pwd)/$tovu"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
bash scripts/gen-filter-list.sh "$entries" old "$work/filters.old"
bash scripts/gen-filter-list.sh "$entries" list "$work/old.xml"
bash scripts/gen-filter-list.sh "$entries" new "$work/new.xml"

# The complete new document: one run to its end, timed.
cp "$work/old.xml" "$work/filters.xml"
start=$(date +%s%N)
"$tovu" -compact "$work/filters.xml" "$work/new.xml" >/dev/null
duration_us=$(( ($(date +%s%N) - start) / 1000 ))
mv "$work/filters.xml" "$work/expected-new.xml"
if cmp -s "$work/old.xml" "$work/expected-new.xml"; then
  echo "crash-safety: the merge does not change the list; nothing to tell apart" >&2
  exit 1
fi
# Kills are spread over the whole run and a little beyond it.
window_us=$(( duration_us * 6 / 5 + 1 ))
echo "crash-safety: $iterations kills, $entries entries per list, a whole run takes $((duration_us / 1000)) ms"

old=0 new=0 killed=0 finished=0 leftovers=0 bad=0
for ((i = 1; i <= iterations; i++)); do
  cp "$work/old.xml" "$work/filters.xml"
  delay_us=$(( (RANDOM * 32768 + RANDOM) % window_us ))
  "$tovu" -compact "$work/filters.xml" "$work/new.xml" >/dev/null &
  pid=$!
  sleep "$(printf '0.%06d' "$delay_us")"
  if kill -KILL "$pid" 2>/dev/null; then killed=$((killed + 1)); fi
  if wait "$pid" 2>/dev/null; then finished=$((finished + 1)); fi
  if cmp -s "$work/filters.xml" "$work/old.xml"; then
    old=$((old + 1))
  elif cmp -s "$work/filters.xml" "$work/expected-new.xml"; then
    new=$((new + 1))
  else
    bad=$((bad + 1))
    size=$(stat -c %s "$work/filters.xml" 2>/dev/null || echo absent)
    echo "crash-safety: kill $i after ${delay_us} us left a list file of $size bytes that is neither document" >&2
  fi
  for leftover in "$work"/.* "$work"/*; do
    case "$(basename "$leftover")" in
      . | .. | filters.old | old.xml | new.xml | expected-new.xml | filters.xml) ;;
      *) [ -e "$leftover" ] && { leftovers=$((leftovers + 1)); rm -f "$leftover"; } ;;
    esac
  done
done

echo "crash-safety: old document $old, new document $new, neither $bad;" \
  "killed while running $killed, ended by itself $finished; temporary files left by kills $leftovers"
[ "$bad" -eq 0 ]
