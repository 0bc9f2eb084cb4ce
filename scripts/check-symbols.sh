#!/usr/bin/env bash
# Checks the shared libraries of the clang build (the `clang` preset builds them shared):
#  1. each exports only what scripts/exported-symbols.txt allows (`nm -D --defined-only -C`);
#     the count of its exported symbols is printed beside the count of the defined external
#     symbols of the static library of the same name (the release build);
#  2. each is named by its SONAME lib<name>.so.<major>, its file lib<name>.so.<version>;
#  3. the inline code of the installed headers links against them (tests/exports/InlineCode.cpp).
# Builds the libraries it needs when they are missing; in CI both builds are there already.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh clang binutils
start=$SECONDS

shared=build/clang
static=build/release
libraries=(platform xml storage xmlstorage)
allowed=scripts/exported-symbols.txt
version="$(sed -n "s/^project([a-z_]* VERSION \([0-9.]*\).*/\1/p" CMakeLists.txt)"
major="${version%%.*}"

if [ ! -f "$shared/libkorvane_xmlstorage.so" ]; then
  cmake --preset clang >/dev/null
  cmake --build --preset clang --target korvane_xmlstorage
fi
if [ ! -f "$static/libkorvane_xmlstorage.a" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target korvane_xmlstorage
fi

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() {
  echo "check-symbols: $*" >&2
  failed=1
}

# The libraries below a library, whose classes' type info and virtual tables it may export too.
below() {
  case "$1" in
    platform) echo "" ;;
    xml | storage) echo "platform" ;;
    xmlstorage) echo "storage xml platform" ;;
  esac
}

# Prints the symbols of the library $1 (nm's lines on standard input) that the allow-list does not
# name.
unexpected_symbols() {
  awk -v library="$1" -v below=" $(below "$1") " '
    # The qualified name a symbol gives, without its parameters, a template'\''s return type or
    # ABI tags ("korvane::Format", "korvane::TSimpleXML::ReadFromFile").
    function name_of(text,    depth, i, c, cut, start) {
      gsub(/\[abi:[^]]*\]/, "", text)
      # Every operator is "operator" here: its symbol would read as brackets or a second word.
      gsub(/operator[^(]*\(/, "operator(", text)
      depth = 0; cut = length(text) + 1; start = 1
      for (i = 1; i <= length(text); i++) {
        c = substr(text, i, 1)
        if (c == "<") depth++
        else if (c == ">") depth--
        else if (c == "(" && depth == 0) { cut = i; break }
        else if (c == " " && depth == 0) start = i + 1
      }
      return substr(text, start, cut - start)
    }
    function allowed_class(name, typeinfo,    key, part, owner, class) {
      for (key in classes) {
        split(key, part, SUBSEP)
        owner = part[1]; class = part[2]
        if (name != class && index(name, class "::") != 1) continue
        if (owner == library || owner == "all") return 1
        if (typeinfo && name == class && index(below, " " owner " ") > 0) return 1
      }
      return 0
    }
    FNR == NR {
      if ($0 ~ /^[ \t]*(#|$)/) next
      for (i = 3; i <= NF; i++) {
        if ($2 == "class") classes[$1, $i] = 1
        else if ($2 == "name") names[$1, $i] = 1
        else { print "the allow-list has a line of no known kind: " $0; next }
      }
      next
    }
    {
      symbol = $0
      sub(/^[0-9a-fA-F]* *[A-Za-z] /, "", symbol)
      text = symbol
      typeinfo = sub(/^(typeinfo name for|typeinfo for|vtable for|VTT for) /, "", text)
      if (!typeinfo) sub(/^(guard variable for|non-virtual thunk to|virtual thunk to) /, "", text)
      name = name_of(text)
      if (!sub(/^korvane::/, "", name)) { print symbol; next }
      if ((library, name) in names || ("all", name) in names) next
      if (allowed_class(name, typeinfo)) next
      print symbol
    }' "$allowed" -
}

echo "=== exported symbols of the shared libraries ($shared), beside the static ones ($static)"
printf '%-22s %17s %23s\n' library "shared: exported" "static: defined extern"
for name in "${libraries[@]}"; do
  so="$shared/libkorvane_$name.so"
  nm -D --defined-only -C "$so" >"$scratch/$name.exports"
  exported=$(wc -l <"$scratch/$name.exports")
  externs=$(nm --defined-only -C --extern-only "$static/libkorvane_$name.a" | grep -c '^[0-9a-fA-F]* *[A-Za-z] ' || true)
  printf '%-22s %17d %23d\n' "libkorvane_$name" "$exported" "$externs"
  unexpected_symbols "$name" <"$scratch/$name.exports" >"$scratch/$name.unexpected"
  if [ -s "$scratch/$name.unexpected" ]; then
    fail "libkorvane_$name.so exports what $allowed does not allow:"
    sed 's/^/  /' "$scratch/$name.unexpected" >&2
  fi

  soname="$(readelf -d "$so" | sed -n 's/.*Library soname: \[\(.*\)\].*/\1/p')"
  [ "$soname" = "libkorvane_$name.so.$major" ] || fail "libkorvane_$name.so has the SONAME '$soname', not libkorvane_$name.so.$major"
  file="$(basename "$(readlink -f "$so")")"
  [ "$file" = "libkorvane_$name.so.$version" ] || fail "libkorvane_$name.so is the file $file, not libkorvane_$name.so.$version"
done

echo "=== the inline code of the installed headers against the shared libraries"
# Compiled by g++, which can keep every inline function; the libraries' C++ interface is the same
# for both compilers.
if g++ -std=c++20 -fPIC -shared -fkeep-inline-functions -Wall -Wextra -Werror -I. -I"$shared/generated" \
     tests/exports/InlineCode.cpp -L"$shared" -lkorvane_xmlstorage -lkorvane_storage -lkorvane_xml \
     -lkorvane_platform -Wl,--no-undefined -o "$scratch/libinline-code.so" 2>"$scratch/inline-code.log"; then
  echo "every inline function of the installed headers links"
else
  fail "the inline code of the installed headers needs what the libraries do not export:"
  grep -E 'undefined reference|error' "$scratch/inline-code.log" | sed 's/^/  /' >&2 || cat "$scratch/inline-code.log" >&2
fi

echo "check-symbols: $((SECONDS - start)) s"
[ "$failed" = 0 ] || exit 1
echo "check-symbols: only the allowed symbols are exported, the SONAMEs are libkorvane_<name>.so.$major"
