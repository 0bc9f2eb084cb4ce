#!/usr/bin/env bash
# Checks the libraries as a user gets them:
#  1. installs the release build into a temporary prefix and builds each example in examples/ as a
#     project of its own against it (find_package), then runs it; builds one example again with
#     nothing but pkg-config's flags;
#  2. makes the packages (cpack: DEB and TGZ), checks the Debian package's contents, runs its
#     `tovu -?`, and builds an example against the package's tree.
# Needs the release build (scripts/test.sh makes it); makes it if absent.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh pkg-config dpkg-dev
cmake --preset release >/dev/null
cmake --build --preset release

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
for name in settings document; do build_example "$name" "$prefix" "install-$name"; done
run_examples install

echo "=== pkg-config"
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
[ "$(pkg-config --modversion korvane)" = "$(sed -n "s/^project([a-z_]* VERSION \([0-9.]*\).*/\1/p" CMakeLists.txt)" ] || fail "pkg-config gives the wrong version"
# shellcheck disable=SC2046  # the flags are words
g++ -std=c++20 -o "$scratch/pkgconfig-document" examples/document/main.cpp $(pkg-config --cflags --libs korvane)
"$scratch/pkgconfig-document" examples/document/catalog.xml "$scratch/pkgconfig.xml" >/dev/null
cmp -s "$scratch/pkgconfig.xml" "$scratch/install-run/catalog.xml" || fail "pkg-config build writes another document"
echo "pkg-config: document example built with pkg-config's flags and ran"
unset PKG_CONFIG_PATH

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
            ./usr/include/korvane/platform/Exceptions.h ./usr/lib/libkorvane_xmlstorage.a \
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
