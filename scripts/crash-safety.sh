#!/usr/bin/env bash
# Kills "tovu -compact" with SIGKILL at random moments of its run on a large list, and checks after
# each kill that the list file holds the complete old document or the complete new one, byte for
# byte. Hidden temporary files a kill leaves beside the list are counted and removed.
#
#   scripts/crash-safety.sh [ITERATIONS] [ENTRIES]
#
# ITERATIONS defaults to 200, ENTRIES (of each list) to 1500. Uses the release build of tovu,
# building it when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
iterations="${1:-200}"
entries="${2:-1500}"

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

# The complete new document, and the time of a whole run (the shortest of three).
duration_us=0
for run in 1 2 3; do
  cp "$work/old.xml" "$work/filters.xml"
  start=$(date +%s%N)
  "$tovu" -compact "$work/filters.xml" "$work/new.xml" >/dev/null
  took=$(( ($(date +%s%N) - start) / 1000 ))
  if [ "$duration_us" -eq 0 ] || [ "$took" -lt "$duration_us" ]; then duration_us=$took; fi
done
mv "$work/filters.xml" "$work/expected-new.xml"
if cmp -s "$work/old.xml" "$work/expected-new.xml"; then
  echo "crash-safety: the merge does not change the list; nothing to tell apart" >&2
  exit 1
fi
# Kills are spread over the whole run (starting the process takes a moment more).
window_us=$(( duration_us + 1 ))
echo "=== crash safety: $iterations kills, $entries entries per list, a whole run takes $((duration_us / 1000)) ms"

# Waits without starting a process: a read with a time limit on a pipe that never delivers.
exec {never}<> <(:)
old=0 new=0 killed=0 finished=0 leftovers=0 bad=0
# Runs until ITERATIONS kills have landed while tovu was running. A run that ends before its kill
# shortens the window a little, a kill that lands widens it: the kills gather around the end of
# the run, where the list file is written.
i=0
while [ "$killed" -lt "$iterations" ] && [ "$i" -lt $((iterations * 3)) ]; do
  i=$((i + 1))
  cp "$work/old.xml" "$work/filters.xml"
  # Every other kill falls in the last third of the window, where the file is written.
  delay_us=$(( (RANDOM * 32768 + RANDOM) % window_us ))
  if [ $((i % 2)) -eq 0 ]; then delay_us=$(( window_us - delay_us / 3 )); fi
  "$tovu" -compact "$work/filters.xml" "$work/new.xml" >/dev/null &
  pid=$!
  read -r -t "$(printf '%d.%06d' $((delay_us / 1000000)) $((delay_us % 1000000)))" -u "$never" _ || true
  kill -KILL "$pid" 2>/dev/null || true
  status=0
  wait "$pid" 2>/dev/null || status=$?
  if [ "$status" -eq 137 ]; then
    killed=$((killed + 1))
    window_us=$((window_us * 101 / 100 + 1))
  elif [ "$status" -eq 0 ]; then
    finished=$((finished + 1))
    window_us=$((window_us * 95 / 100 + 1))
  else
    bad=$((bad + 1))
    echo "crash-safety: run $i ended with exit code $status" >&2
  fi
  if cmp -s "$work/filters.xml" "$work/old.xml"; then
    old=$((old + 1))
    if [ "$status" -eq 0 ]; then
      bad=$((bad + 1))
      echo "crash-safety: run $i ended by itself and left the old list file" >&2
    fi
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

echo "crash-safety: list file afterwards: old document $old, new document $new; faults $bad;" \
  "killed while running $killed, ended by itself $finished; temporary files left by kills $leftovers"
[ "$bad" -eq 0 ] && [ "$killed" -ge "$iterations" ]
