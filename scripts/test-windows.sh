#!/usr/bin/env bash
# Cross-builds tovu.exe, the libraries and the test suites for Windows with MinGW-w64, runs the
# suites under Wine, and checks that tovu.exe writes byte for byte what the Linux build writes:
# for the example lists and for generated lists of N entries (default 100000).
#   scripts/test-windows.sh [N]
# Installs MinGW-w64 and Wine when missing. GoogleTest is built from the host's sources once,
# inside build/windows. Needs the Linux build of tovu (build/release), which it makes if absent.
set -euo pipefail
cd "$(dirname "$0")/.."
entries="${1:-100000}"

NO_RECOMMENDS=1 bash scripts/deps.sh g++-mingw-w64-x86-64-posix wine64 wine googletest
export WINEDEBUG=-all WINEPREFIX="$PWD/build/wineprefix"
# The first start makes the prefix; a server kept alive spares every later start that cost.
mkdir -p build
wine cmd /c exit >/dev/null 2>&1 || true
wineserver -p 2>/dev/null || true
trap 'wineserver -k 2>/dev/null || true' EXIT

cmake --preset windows
cmake --build --preset windows
ctest --preset windows

echo "=== tovu.exe against the Linux build"
[ -x build/release/tovu ] || { cmake --preset release >/dev/null; cmake --build --preset release --target tovu; }
work="build/windows-compare"
rm -rf "$work" && mkdir -p "$work/examples" "$work/generated"
bash scripts/gen-filter-list.sh "$entries" old "$work/generated/list.old"
bash scripts/gen-filter-list.sh "$entries" list "$work/generated/list.xml"
bash scripts/gen-filter-list.sh "$entries" new "$work/generated/new.xml"
cp examples/filters.xml examples/filters.old examples/new.xml "$work/examples/"
status=0
for set in examples generated; do
  for host in linux windows; do
    mkdir -p "$work/$set-$host"
    cp "$work/$set/"* "$work/$set-$host/"
  done
  list=filters.xml new=new.xml
  [ "$set" = generated ] && list=list.xml
  (cd "$work/$set-linux" && ../../release/tovu -compact "$list" "$new" >stdout.txt)
  (cd "$work/$set-windows" && wine ../../windows/tovu.exe -compact "$list" "$new" >stdout.txt)
  if cmp "$work/$set-linux/$list" "$work/$set-windows/$list" && cmp "$work/$set-linux/stdout.txt" "$work/$set-windows/stdout.txt"; then
    echo "$set: identical ($(wc -c <"$work/$set-windows/$list") bytes)"
  else
    echo "$set: tovu.exe and tovu differ" >&2
    status=1
  fi
done
exit "$status"
