#!/usr/bin/env bash
# Several processes on one shared settings file, under stress: many writers and a reader, random
# SIGKILLs of writers mid-commit, a holder stopped while it holds the lock, and change events over
# many commits (scripts/shared-stress.py says what each checks). Exits non-zero on any violation.
#
#   scripts/shared-stress.sh [--short|--full] [--windows] [driver options]
#
# --short (the default) is CI's form, well under a minute here; --full is 8 writers x (500 Flushes
# + 250 Transactions) x 20 rounds, 200 kills, 5 stalls and 1,000 commits heard by a waiter.
# --windows runs the first scenario with the Windows build's shared_stress.exe under Wine.
# Uses build/release (build/windows with --windows), building the program when missing or stale;
# KORVANE_STRESS_BUILD names another build folder. Files are made in build/shared-stress.
set -euo pipefail
cd "$(dirname "$0")/.."

windows=0
for arg in "$@"; do
  [ "$arg" = --windows ] && windows=1
done

if [ "$windows" = 1 ]; then
  NO_RECOMMENDS=1 bash scripts/deps.sh g++-mingw-w64-x86-64-posix wine64 wine googletest
  export WINEDEBUG=-all WINEPREFIX="$PWD/build/wineprefix"
  build="${KORVANE_STRESS_BUILD:-build/windows}"
  [ -f "$build/CMakeCache.txt" ] || cmake --preset windows >/dev/null
  cmake --build "$build" --target shared_stress
  program="$build/tests/shared_stress.exe"
  # A server kept alive spares every process start the cost of bringing one up.
  wine cmd /c exit >/dev/null 2>&1 || true
  wineserver -p 2>/dev/null || true
  trap 'wineserver -k 2>/dev/null || true' EXIT
  work=build/shared-stress-windows
else
  build="${KORVANE_STRESS_BUILD:-build/release}"
  [ -f "$build/CMakeCache.txt" ] || cmake --preset release >/dev/null
  cmake --build "$build" --target shared_stress
  program="$build/tests/shared_stress"
  work=build/shared-stress
fi

# The driver bounds every process and scenario itself; this is the last resort.
status=0
limit=600
case " $* " in *" --full "*) limit=14400 ;; esac
timeout --kill-after=30 "$limit" python3 scripts/shared-stress.py --program "$program" --work "$work" "$@" || status=$?
[ "$status" != 0 ] || rm -rf "$work"
exit "$status"
