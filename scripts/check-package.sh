#!/usr/bin/env bash
# Checks the libraries as a user gets them:
#  1. installs the release build into a temporary prefix and builds each example in examples/ as a
#     project of its own against it (find_package), then runs it; builds one example again with
#     nothing but pkg-config's flags;
#  2. the same with the shared libraries: installs the clang build (BUILD_SHARED_LIBS) into a
#     second prefix, builds and runs the examples against it, and shows that they, a pkg-config
#     build and the installed tovu load the installed shared libraries;
#  3. makes the packages (cpack: DEB and TGZ), checks the Debian package's contents, runs its
#     `tovu -?`, and builds an example against the package's tree.
# Needs the release build (scripts/test.sh makes it) and the clang build's libraries and tool
# (scripts/test-clang.sh); makes what is absent.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh pkg-config dpkg-dev
cmake --preset release >/dev/null
cmake --build --preset release

version="$(sed -n "s/^project([a-z_]* VERSION \([0-9.]*\).*/\1/p" CMakeLists.txt)"
major="${version%%.*}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "check-package: $*" >&2; exit 1; }

# Builds examples/<name> against the prefix $2 into $scratch/<label>, runs it with the rest.
build_example() {
  local name="$1" prefix="$2" label="$3"
  cmake -S "examples/$name" -B "$scratch/$label" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_FLAGS="-Wall -Wextra -Wpedantic -Werror" >/dev/null
  cmake --build "$scratch/$label" >/dev/null
}

run_examples() {
  local label="$1" out="$scratch/$1-run"
  mkdir -p "$out"
  "$scratch/$label-settings/settings_example" "$out" >"$out/first.txt"
  "$scratch/$label-settings/settings_example" "$out" >"$out/second.txt"
  grep -qx 'runs: 2' "$out/second.txt" || fail "$label: settings did not survive the flush"
  grep -qx 'recent File2: report-2.txt' "$out/second.txt" || fail "$label: the sub-storage's file is wrong"
  grep -qx 'title: R&D <draft>' "$out/second.txt" || fail "$label: a text with '&' and '<' did not round-trip"
  "$scratch/$label-document/document_example" examples/document/catalog.xml "$out/catalog.xml" >"$out/document.txt"
  grep -q '<Title>Sails &amp; Rigging</Title>' "$out/catalog.xml" || fail "$label: document not written"
  echo "$label: both examples built against the package and ran"
}

echo "=== install into a temporary prefix, examples as separate projects"
prefix="$scratch/prefix"
cmake --install build/release --prefix "$prefix" >/dev/null
# The generated headers are installed, the export header saying what this build's libraries are.
grep -qx "#define KORVANE_VERSION_STRING \"$version\"" "$prefix/include/korvane/platform/Version.h" || fail "no version header"
grep -qx '#define KORVANE_SHARED_LIBRARIES 0' "$prefix/include/korvane/platform/Export.h" || fail "the static install's export header does not say static"
for name in settings document; do build_example "$name" "$prefix" "install-$name"; done
run_examples install

echo "=== pkg-config"
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
[ "$(pkg-config --modversion korvane)" = "$version" ] || fail "pkg-config gives the wrong version"
# shellcheck disable=SC2046  # the flags are words
g++ -std=c++20 -o "$scratch/pkgconfig-document" examples/document/main.cpp $(pkg-config --cflags --libs korvane)
"$scratch/pkgconfig-document" examples/document/catalog.xml "$scratch/pkgconfig.xml" >/dev/null
cmp -s "$scratch/pkgconfig.xml" "$scratch/install-run/catalog.xml" || fail "pkg-config build writes another document"
echo "pkg-config: document example built with pkg-config's flags and ran"
unset PKG_CONFIG_PATH

echo "=== shared libraries: the clang build installed into a second prefix, examples against it"
shared_start=$SECONDS
if [ ! -f build/clang/libkorvane_xmlstorage.so ] || [ ! -x build/clang/tovu ]; then
  cmake --preset clang >/dev/null
  cmake --build --preset clang --target korvane_xmlstorage tovu
fi
shared_prefix="$scratch/shared-prefix"
cmake --install build/clang --prefix "$shared_prefix" >/dev/null
grep -qx '#define KORVANE_SHARED_LIBRARIES 1' "$shared_prefix/include/korvane/platform/Export.h" || fail "the shared install's export header does not say shared"
for library in platform xml storage xmlstorage; do
  real="$(readlink -f "$shared_prefix/lib/libkorvane_$library.so")"
  [ "$real" = "$shared_prefix/lib/libkorvane_$library.so.$version" ] || fail "libkorvane_$library.so leads to $real"
  [ "$(readlink "$shared_prefix/lib/libkorvane_$library.so.$major")" = "libkorvane_$library.so.$version" ] ||
    fail "libkorvane_$library.so.$major is not a link to libkorvane_$library.so.$version"
done
if ls "$shared_prefix"/lib/*.a >/dev/null 2>&1; then fail "the shared install holds static libraries"; fi
# The installed tree has no run path (see README.md): the tool, the libraries and a user's program
# find the libraries where the system's loader looks, here through LD_LIBRARY_PATH. (CMake gives
# a program built against the prefix a run path to it, but that does not reach the libraries
# that the libraries load in turn.)
for binary in "$shared_prefix/bin/tovu" "$shared_prefix"/lib/libkorvane_*.so.*.*; do
  if readelf -d "$binary" | grep -qE 'RPATH|RUNPATH'; then fail "$binary has a run path"; fi
done

# Prints the shared libraries of ours that the program $1 loads; fails unless it loads those named
# after it, all from the shared prefix.
loads_shared() {
  local program="$1" label="$2"
  shift 2
  ldd "$program" >"$scratch/ldd.txt"
  echo "$label:"
  readelf -d "$program" | grep -E 'NEEDED.*korvane|RUNPATH|RPATH' | sed 's/^ */  /'
  grep korvane "$scratch/ldd.txt" | sed 's/^\s*/  /'
  for library in "$@"; do
    grep -q "libkorvane_$library.so.$major => $shared_prefix/lib/libkorvane_$library.so.$major " "$scratch/ldd.txt" ||
      fail "$label does not load libkorvane_$library.so.$major from $shared_prefix/lib"
  done
  if grep korvane "$scratch/ldd.txt" | grep -v "=> $shared_prefix/lib/"; then fail "$label loads a library of ours from elsewhere"; fi
}

for name in settings document; do build_example "$name" "$shared_prefix" "shared-$name"; done
export LD_LIBRARY_PATH="$shared_prefix/lib"
run_examples shared
cmp -s "$scratch/shared-run/catalog.xml" "$scratch/install-run/catalog.xml" || fail "the shared build writes another document"
loads_shared "$scratch/shared-settings/settings_example" "settings example (find_package)" xmlstorage storage xml platform
loads_shared "$scratch/shared-document/document_example" "document example (find_package)" xml platform

export PKG_CONFIG_PATH="$shared_prefix/lib/pkgconfig"
[ "$(pkg-config --modversion korvane)" = "$version" ] || fail "the shared install's pkg-config gives the wrong version"
# shellcheck disable=SC2046  # the flags are words
g++ -std=c++20 -o "$scratch/pkgconfig-shared-document" examples/document/main.cpp $(pkg-config --cflags --libs korvane)
unset PKG_CONFIG_PATH
"$scratch/pkgconfig-shared-document" examples/document/catalog.xml "$scratch/pkgconfig-shared.xml" >/dev/null
cmp -s "$scratch/pkgconfig-shared.xml" "$scratch/install-run/catalog.xml" || fail "the shared pkg-config build writes another document"
loads_shared "$scratch/pkgconfig-shared-document" "document example (pkg-config)" xml platform

status=0
"$shared_prefix/bin/tovu" -? >"$scratch/shared-help.txt" || status=$?
[ "$status" = 0 ] && grep -q -- '-compact' "$scratch/shared-help.txt" || fail "the shared install's tovu -? ended with $status"
loads_shared "$shared_prefix/bin/tovu" "installed tovu" xmlstorage storage xml platform
unset LD_LIBRARY_PATH
echo "shared: examples, pkg-config build and tovu ran on the installed shared libraries ($((SECONDS - shared_start)) s)"

echo "=== packages"
rm -rf build/packages
cpack --preset release >"$scratch/cpack.log" 2>&1 || { cat "$scratch/cpack.log"; fail "cpack failed"; }
deb="$(ls build/packages/korvane_*.deb)"
tgz="$(ls build/packages/korvane-*.tar.gz)"
dpkg-deb --info "$deb" | sed -n 's/^ \(Package\|Version\|Architecture\|Depends\):/\1:/p'
contents="$scratch/deb-contents.txt"
dpkg-deb --contents "$deb" | awk '{print $6}' >"$contents"
for path in ./usr/bin/tovu ./usr/include/korvane/xmlstorage/AppXMLStorage.h \
            ./usr/include/korvane/storage/AppStorage.h ./usr/include/korvane/xml/SimpleXml.h \
            ./usr/include/korvane/platform/Exceptions.h ./usr/include/korvane/platform/Version.h \
            ./usr/include/korvane/platform/Export.h ./usr/lib/libkorvane_xmlstorage.a \
            ./usr/lib/libkorvane_storage.a ./usr/lib/libkorvane_xml.a ./usr/lib/libkorvane_platform.a \
            ./usr/lib/cmake/Korvane/KorvaneConfig.cmake ./usr/lib/cmake/Korvane/KorvaneConfigVersion.cmake \
            ./usr/lib/cmake/Korvane/KorvaneTargets.cmake ./usr/lib/pkgconfig/korvane.pc; do
  grep -qx "$path" "$contents" || fail "$deb lacks $path"
done
# The public headers only: of the XML library its chief header and the internal headers its
# inline code needs; none that only the sources use.
internal="$(grep -E '^\./usr/include/korvane/.*\.h$' "$contents" |
            grep -vE '/xml/(SimpleXml\.h|detail/[A-Za-z]+\.h)$|/(storage|xmlstorage|platform)/' || true)"
[ -z "$internal" ] || fail "$deb installs internal headers: $internal"
for header in xml/Reader.h xml/ByteScan.h xml/TreeChanges.h xml/TreeWriter.h storage/PathSegments.h; do
  if grep -qx "./usr/include/korvane/$header" "$contents"; then fail "$deb installs $header"; fi
done
# Nothing of the build, the tests or the sources' system folders.
if grep -E 'test|/posix/|/windows/|CMakeFiles' "$contents"; then fail "$deb holds files it should not"; fi
echo "$deb: $(grep -vc '/$' "$contents") files, the expected ones among them"
tar -tzf "$tgz" >"$scratch/tgz-contents.txt"
grep -q '/bin/tovu$' "$scratch/tgz-contents.txt" || fail "$tgz lacks bin/tovu"
grep -q '/lib/cmake/Korvane/KorvaneConfig.cmake$' "$scratch/tgz-contents.txt" || fail "$tgz lacks the CMake package"

root="$scratch/deb-root"
dpkg-deb -x "$deb" "$root"
status=0
"$root/usr/bin/tovu" -? >"$scratch/help.txt" || status=$?
[ "$status" = 0 ] || fail "the package's tovu -? ended with $status"
grep -q 'Korvane Filters Manager' "$scratch/help.txt" && grep -q -- '-compact' "$scratch/help.txt" || fail "the package's tovu -? printed no help"
echo "package tovu -?:"
sed 's/^/  /' "$scratch/help.txt"
for name in settings document; do build_example "$name" "$root/usr" "deb-$name"; done
run_examples deb
