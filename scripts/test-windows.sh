#!/usr/bin/env bash
# Cross-builds tovu.exe, the libraries and the test suites for Windows with MinGW-w64, runs the
# suites under Wine and the short stress run of several writers on one shared file, and checks
# that tovu.exe writes byte for byte what the Linux build writes: for the example lists and for
# generated lists of N entries (default 100000). Then makes the two zip archives (cpack --preset
# windows), checks what they hold, and builds both examples against the unpacked development
# archive with find_package and runs them under Wine.
#   scripts/test-windows.sh [N]
# Installs MinGW-w64 and Wine when missing. GoogleTest is built from the host's sources once,
# inside build/windows. Needs the Linux build of tovu (build/release), which it brings up to date.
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

echo "=== several writers on one shared settings file, under Wine"
# The short form of scripts/shared-stress.sh's first scenario: writers of the Windows build commit
# to one file at once while a reader reads it; no value lost, the counter exact.
python3 scripts/shared-stress.py --short --windows --program build/windows/tests/shared_stress.exe \
  --work build/shared-stress-windows
rm -rf build/shared-stress-windows

echo "=== tovu.exe against the Linux build"
# Up to date: the archives' headers are compared with this build's installed ones below.
cmake --preset release >/dev/null
cmake --build --preset release --target tovu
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
[ "$status" = 0 ] || exit "$status"

echo "=== the archives"
started=$SECONDS
fail() { echo "test-windows: $*" >&2; exit 1; }
root="$PWD"
version="$(sed -n "s/^project([a-z_]* VERSION \([0-9.]*\).*/\1/p" CMakeLists.txt)"
packages=build/packages-windows
rm -rf "$packages"
cpack --preset windows >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack failed"; }
# Both archives unpack into one folder of the release's name.
tool="korvane-$version-win64" dev="korvane-dev-$version-win64" top="korvane-$version-win64"
# The files of an archive, one a line, without its folders.
list_zip() { cmake -E tar tf "$1" | grep -v '/$' | sort; }
list_zip "$packages/$tool.zip" >"$work/tool-zip.txt"
printf '%s\n' "$top/LICENSE" "$top/README.md" "$top/tovu.exe" | sort | cmp -s - "$work/tool-zip.txt" ||
  { cat "$work/tool-zip.txt"; fail "$tool.zip holds other files than tovu.exe, README.md and LICENSE"; }
list_zip "$packages/$dev.zip" >"$work/dev-zip.txt"
for path in LICENSE README.md lib/cmake/Korvane/KorvaneConfig.cmake lib/cmake/Korvane/KorvaneConfigVersion.cmake \
            lib/cmake/Korvane/KorvaneStaticTargets.cmake lib/pkgconfig/korvane.pc \
            lib/libkorvane_platform.a lib/libkorvane_xml.a lib/libkorvane_storage.a lib/libkorvane_xmlstorage.a; do
  grep -qx "$top/$path" "$work/dev-zip.txt" || fail "$dev.zip lacks $path"
done
unexpected="$(grep -vE "^$top/(LICENSE|README\.md|include/korvane/.*\.h|lib/libkorvane_[a-z]+\.a|lib/cmake/Korvane/Korvane[A-Za-z-]*\.cmake|lib/pkgconfig/korvane\.pc)\$" \
              "$work/dev-zip.txt" || true)"
[ -z "$unexpected" ] || fail "$dev.zip holds files it should not: $unexpected"
# The same headers as the Linux install: the public ones and nothing else.
cmake --install build/release --component dev --prefix "$work/linux-dev" >/dev/null
(cd "$work/linux-dev" && find include -type f | sort) >"$work/linux-headers.txt"
sed -n "s|^$top/include/|include/|p" "$work/dev-zip.txt" | cmp -s - "$work/linux-headers.txt" ||
  fail "$dev.zip and the Linux install hold different headers"
echo "$tool.zip: $(wc -l <"$work/tool-zip.txt") files; $dev.zip: $(wc -l <"$work/dev-zip.txt") files, $(wc -l <"$work/linux-headers.txt") headers as on Linux"

mkdir -p "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$root/$packages/$tool.zip" && cmake -E tar xf "$root/$packages/$dev.zip")
(cd "$work/unpacked/$top" && wine tovu.exe -?) >"$work/tool-help.txt" || fail "the archive's tovu.exe -? failed"
grep -q 'Korvane Filters Manager' "$work/tool-help.txt" || fail "the archive's tovu.exe -? printed no help"

echo "=== the examples built against the development archive"
# The toolchain looks for packages under the MinGW-w64 root only; the archive's is named directly.
for name in document settings; do
  cmake -S "examples/$name" -B "$work/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
        -DKorvane_DIR="$root/$work/unpacked/$top/lib/cmake/Korvane" \
        -DCMAKE_CXX_FLAGS="-Wall -Wextra -Wpedantic -Werror" >/dev/null
  cmake --build "$work/$name" >/dev/null
done
# Run as scripts/check-package.sh runs the Linux build, their console lines ending CR LF here.
run="$work/examples-run"
mkdir -p "$run"
cp examples/document/catalog.xml "$run/"
(cd "$run" && wine ../document/document_example.exe catalog.xml changed.xml | tr -d '\r' >document.txt) ||
  fail "the document example built against $dev.zip failed under Wine"
grep -qx 'removed: Knots & Splices' "$run/document.txt" || fail "the document example removed no book"
grep -q '<Title>Sails &amp; Rigging</Title>' "$run/changed.xml" || fail "the document example wrote no document"
for round in first second; do
  (cd "$run" && wine ../settings/settings_example.exe . | tr -d '\r' >"$round.txt") ||
    fail "the settings example built against $dev.zip failed under Wine"
done
grep -qx 'runs: 2' "$run/second.txt" || fail "the settings example's settings did not survive the flush"
grep -qx 'recent File2: report-2.txt' "$run/second.txt" || fail "the settings example's sub-storage file is wrong"
echo "examples: built against $dev.zip with find_package, ran under Wine"
echo "archives checked in $((SECONDS - started)) s"
