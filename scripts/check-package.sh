#!/usr/bin/env bash
# Checks the libraries as a user gets them:
#  1. installs the release build into a temporary prefix and builds each example in examples/ as a
#     project of its own against it (find_package), then runs it; builds one example again with
#     nothing but pkg-config's flags;
#  2. the same with the shared libraries: installs the clang build (BUILD_SHARED_LIBS) into a
#     second prefix, builds and runs the examples against it, and shows that they, a pkg-config
#     build and the installed tovu load the installed shared libraries;
#  3. makes the tar archive of the installed tree (cpack --preset release) and the three Debian
#     packages (the presets deb-static and deb, cpack --preset deb), checks their contents, runs
#     lintian on them, installs them with dpkg, builds both examples against them with
#     find_package (shared, and static on request) and with pkg-config, runs them, runs
#     /usr/bin/tovu -? and a small merge, and removes the packages again.
# Needs the release build (scripts/test.sh makes it) and the clang build's libraries and tool
# (scripts/test-clang.sh); makes what is absent.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh pkg-config dpkg-dev lintian
cmake --preset release >/dev/null
cmake --build --preset release

version="$(sed -n "s/^project([a-z_]* VERSION \([0-9.]*\).*/\1/p" CMakeLists.txt)"
major="${version%%.*}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "check-package: $*" >&2; exit 1; }

# Builds examples/<name> against the prefix $2 (none: the system's folders) into $scratch/<label>,
# with the CMake options after it.
build_example() {
  local name="$1" prefix="$2" label="$3"
  shift 3
  cmake -S "examples/$name" -B "$scratch/$label" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_FLAGS="-Wall -Wextra -Wpedantic -Werror" "$@" >/dev/null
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

echo "=== the tree's archive"
rm -rf build/packages
cpack --preset release >"$scratch/cpack-release.log" 2>&1 || { cat "$scratch/cpack-release.log"; fail "cpack --preset release failed"; }
tgz="$(ls build/packages/korvane-*.tar.gz)"
tar -tzf "$tgz" >"$scratch/tgz-contents.txt"
grep -q '/bin/tovu$' "$scratch/tgz-contents.txt" || fail "$tgz lacks bin/tovu"
grep -q '/lib/cmake/Korvane/KorvaneConfig.cmake$' "$scratch/tgz-contents.txt" || fail "$tgz lacks the CMake package"
echo "$tgz: $(grep -vc '/$' "$scratch/tgz-contents.txt") files"

echo "=== the Debian packages"
packages_started=$SECONDS
root="$PWD"
# cpack runs in the shared build (preset deb) and takes the static libraries of the static one.
for preset in deb-static deb; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done
cpack --preset deb >"$scratch/cpack-deb.log" 2>&1 || { cat "$scratch/cpack-deb.log"; fail "cpack --preset deb failed"; }
arch="$(dpkg --print-architecture)"
libdir="usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
libpackage="libkorvane$major"
declare -A deb=([tovu]="build/packages/tovu_${version}_$arch.deb"
                [lib]="build/packages/${libpackage}_${version}_$arch.deb"
                [dev]="build/packages/libkorvane-dev_${version}_$arch.deb")
declare -A section=([tovu]=utils [lib]=libs [dev]=libdevel)
for part in tovu lib dev; do
  file="${deb[$part]}"
  [ -f "$file" ] || fail "cpack made no $file"
  # The files and links, without the folders; a link as "path -> target".
  dpkg-deb --contents "$file" | awk '$1 !~ /^d/ {print substr($0, index($0, "./"))}' | sort >"$scratch/$part.txt"
  [ "$(dpkg-deb --field "$file" Section)" = "${section[$part]}" ] || fail "$file is not in section ${section[$part]}"
  echo "$file: $(wc -l <"$scratch/$part.txt") files"
  dpkg-deb --field "$file" Package Version Section Depends | sed 's/^/  /'
done
same_version="$libpackage (= $version)"
for part in tovu dev; do
  dpkg-deb --field "${deb[$part]}" Depends | grep -qF "$same_version" || fail "${deb[$part]} does not depend on $same_version"
done

# Each package's own files, and its copyright file and change log.
expect_files() {
  local part="$1" doc="./usr/share/doc/$2"
  shift 2
  printf '%s\n' "$doc/copyright" "$doc/changelog.gz" "$@" | sort >"$scratch/$part-expected.txt"
  diff -u "$scratch/$part-expected.txt" "$scratch/$part.txt" || fail "${deb[$part]} holds other files than expected"
}
expect_files tovu tovu ./usr/bin/tovu ./usr/share/doc/tovu/README.md ./usr/share/man/man1/tovu.1.gz
lib_files=()
for library in platform xml storage xmlstorage; do
  lib_files+=("./$libdir/libkorvane_$library.so.$version" "./$libdir/libkorvane_$library.so.$major -> libkorvane_$library.so.$version")
done
expect_files lib "$libpackage" "${lib_files[@]}" "./usr/share/lintian/overrides/$libpackage"
dpkg-deb --info "${deb[lib]}" shlibs >"$scratch/shlibs.txt"
for library in platform xml storage xmlstorage; do
  grep -qx "libkorvane_$library $major $same_version" "$scratch/shlibs.txt" || fail "${deb[lib]}'s shlibs lacks libkorvane_$library"
done
# The development package: the public headers only (of the XML library its chief header and the
# internal headers its inline code needs; none that only the sources use), both library sets, the
# CMake package with a target set for each, the pkg-config file.
for path in ./usr/include/korvane/xmlstorage/AppXMLStorage.h ./usr/include/korvane/storage/AppStorage.h \
            ./usr/include/korvane/xml/SimpleXml.h ./usr/include/korvane/platform/Exceptions.h \
            ./usr/include/korvane/platform/Version.h ./usr/include/korvane/platform/Export.h \
            "./$libdir/cmake/Korvane/KorvaneConfig.cmake" "./$libdir/cmake/Korvane/KorvaneConfigVersion.cmake" \
            "./$libdir/cmake/Korvane/KorvaneStaticTargets.cmake" "./$libdir/cmake/Korvane/KorvaneSharedTargets.cmake" \
            "./$libdir/pkgconfig/korvane.pc" ./usr/share/doc/libkorvane-dev/copyright \
            ./usr/share/doc/libkorvane-dev/changelog.gz; do
  grep -qx "$path" "$scratch/dev.txt" || fail "${deb[dev]} lacks $path"
done
for library in platform xml storage xmlstorage; do
  grep -qx "./$libdir/libkorvane_$library.a" "$scratch/dev.txt" || fail "${deb[dev]} lacks libkorvane_$library.a"
  grep -qx "./$libdir/libkorvane_$library.so -> libkorvane_$library.so.$major" "$scratch/dev.txt" ||
    fail "${deb[dev]} lacks the link libkorvane_$library.so"
done
(cd "$prefix" && find include -type f | sed 's|^|./usr/|' | sort) >"$scratch/install-headers.txt"
grep '^\./usr/include/' "$scratch/dev.txt" | diff -u "$scratch/install-headers.txt" - ||
  fail "${deb[dev]} holds other headers than the install"
internal="$(grep -E '^\./usr/include/korvane/.*\.h$' "$scratch/dev.txt" |
            grep -vE '/xml/(SimpleXml\.h|detail/[A-Za-z]+\.h)$|/(storage|xmlstorage|platform)/' || true)"
[ -z "$internal" ] || fail "${deb[dev]} installs internal headers: $internal"
for header in xml/Reader.h xml/ByteScan.h xml/TreeChanges.h xml/TreeWriter.h storage/PathSegments.h; do
  if grep -qx "./usr/include/korvane/$header" "$scratch/dev.txt"; then fail "${deb[dev]} installs $header"; fi
done
unexpected="$(grep -vE "^\./usr/include/korvane/.*\.h\$|^\./$libdir/(libkorvane_[a-z]+\.(a|so -> .*)|cmake/Korvane/Korvane[A-Za-z-]*\.cmake|pkgconfig/korvane\.pc)\$|^\./usr/share/doc/libkorvane-dev/(copyright|changelog\.gz|README\.md)\$" \
              "$scratch/dev.txt" || true)"
[ -z "$unexpected" ] || fail "${deb[dev]} holds files it should not: $unexpected"
# Nothing of the build, the tests or the sources' system folders, in any package.
if cat "$scratch/tovu.txt" "$scratch/lib.txt" "$scratch/dev.txt" | grep -E 'test|/posix/|/windows/|CMakeFiles'; then
  fail "the packages hold files they should not"
fi

echo "=== lintian"
lintian_started=$SECONDS
# An error fails the check; every warning and note is printed, and those the library package
# overrides with their reasons (cmake/debian/libkorvane.lintian-overrides) as well.
status=0
lintian --fail-on error --display-info --show-overrides "${deb[tovu]}" "${deb[lib]}" "${deb[dev]}" \
  >"$scratch/lintian.txt" 2>&1 || status=$?
grep -v '^running with root privileges' "$scratch/lintian.txt" || true
[ "$status" = 0 ] || fail "lintian ended with $status"
echo "lintian: no error ($((SECONDS - lintian_started)) s)"

echo "=== the packages installed: examples, pkg-config, tovu"
# CI runs on a machine of its own; the packages leave again at the end, so that a second run works.
installed=()
remove_packages() {
  [ ${#installed[@]} -eq 0 ] || dpkg -r "${installed[@]}" >/dev/null
  installed=()
}
trap 'remove_packages; rm -rf "$scratch"' EXIT
installed=(tovu libkorvane-dev "$libpackage")
dpkg -i "${deb[lib]}" "${deb[dev]}" "${deb[tovu]}" >/dev/null
# Both builds install the export header; the shared build's, installed last, marks the API for
# the shared libraries and is harmless to a static link.
grep -qx '#define KORVANE_SHARED_LIBRARIES 1' /usr/include/korvane/platform/Export.h ||
  fail "the development package's export header is the static build's"

# Fails unless the program $1 loads the shared libraries named after it from the package, or, with
# "static", none of ours. (The loader may name /usr/lib by /lib, its link on this system.)
loads() {
  local program="$1" label="$2" library loaded
  shift 2
  ldd "$program" >"$scratch/ldd.txt"
  if [ "$1" = static ]; then
    if grep korvane "$scratch/ldd.txt"; then fail "$label loads a library of ours"; fi
    echo "$label: none of the shared libraries"
    return
  fi
  for library in "$@"; do
    loaded="$(sed -n "s|^\s*libkorvane_$library\.so\.$major => \(/[^ ]*\) .*|\1|p" "$scratch/ldd.txt")"
    [ -n "$loaded" ] && [ "$(readlink -f "$loaded")" = "/$libdir/libkorvane_$library.so.$version" ] ||
      fail "$label does not load libkorvane_$library.so.$major from the package"
  done
  echo "$label: $(grep -o 'libkorvane_[a-z]*\.so\.[0-9]* => [^ ]*' "$scratch/ldd.txt" | tr '\n' ' ')"
}
# find_package from the system's own folders: the shared libraries, or the static ones on request.
for name in settings document; do
  build_example "$name" "" "deb-$name"
  build_example "$name" "" "debstatic-$name" -DKorvane_USE_STATIC_LIBS=ON
done
run_examples deb
run_examples debstatic
loads "$scratch/deb-settings/settings_example" "settings example (find_package)" xmlstorage storage xml platform
loads "$scratch/deb-document/document_example" "document example (find_package)" xml platform
loads "$scratch/debstatic-settings/settings_example" "settings example (find_package, static)" static
loads "$scratch/debstatic-document/document_example" "document example (find_package, static)" static
# pkg-config from its own search path.
[ "$(pkg-config --modversion korvane)" = "$version" ] || fail "the package's pkg-config gives the wrong version"
mkdir -p "$scratch/debpc-settings" "$scratch/debpc-document"
for name in settings document; do
  # shellcheck disable=SC2046  # the flags are words
  g++ -std=c++20 -Wall -Wextra -Wpedantic -Werror -o "$scratch/debpc-$name/${name}_example" \
      "examples/$name/main.cpp" $(pkg-config --cflags --libs korvane)
done
run_examples debpc
loads "$scratch/debpc-settings/settings_example" "settings example (pkg-config)" xmlstorage storage xml platform
for label in deb debstatic debpc; do
  cmp -s "$scratch/$label-run/catalog.xml" "$scratch/install-run/catalog.xml" || fail "$label: the document example writes another document"
done

[ "$(command -v tovu)" = /usr/bin/tovu ] || fail "tovu is not /usr/bin/tovu"
status=0
/usr/bin/tovu -? >"$scratch/help.txt" || status=$?
[ "$status" = 0 ] || fail "the package's tovu -? ended with $status"
grep -q 'Korvane Filters Manager' "$scratch/help.txt" && grep -q -- '-compact' "$scratch/help.txt" || fail "the package's tovu -? printed no help"
echo "package tovu -?:"
sed 's/^/  /' "$scratch/help.txt"
loads /usr/bin/tovu "tovu" xmlstorage storage xml platform
# A small merge, byte for byte as the release build's tovu makes it.
for host in package release; do
  mkdir -p "$scratch/merge-$host"
  cp examples/filters.xml examples/filters.old examples/new.xml "$scratch/merge-$host/"
done
(cd "$scratch/merge-package" && /usr/bin/tovu -compact filters.xml new.xml >stdout.txt)
(cd "$scratch/merge-release" && "$root/build/release/tovu" -compact filters.xml new.xml >stdout.txt)
cmp "$scratch/merge-package/filters.xml" "$scratch/merge-release/filters.xml" || fail "the package's tovu merges otherwise"
cmp "$scratch/merge-package/stdout.txt" "$scratch/merge-release/stdout.txt" || fail "the package's tovu prints otherwise"
grep -q '<Name>Pictures</Name>' "$scratch/merge-package/filters.xml" || fail "the package's tovu merged nothing"
echo "package tovu -compact: the list as the release build merges it ($(wc -c <"$scratch/merge-package/filters.xml") bytes)"

remove_packages
[ ! -e /usr/bin/tovu ] || fail "dpkg -r left /usr/bin/tovu"
echo "packages: made, checked, installed, used and removed in $((SECONDS - packages_started)) s"
