#!/usr/bin/env bash
# Builds the API reference (docs/Doxyfile) into build/docs/html. Any doxygen warning, such as a
# public member without its comment, fails the script. Installs doxygen when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh doxygen
KORVANE_VERSION="$(sed -n "s/^project([a-z_]* VERSION \([0-9.]*\).*/\1/p" CMakeLists.txt)"
[ -n "$KORVANE_VERSION" ] || { echo "docs: no version in project() of CMakeLists.txt" >&2; exit 1; }
export KORVANE_VERSION
rm -rf build/docs
mkdir -p build/docs
doxygen docs/Doxyfile
# Doxygen names an undocumented member but not an undocumented enumerator: those are found in its
# XML output, where an enumerator without a comment has no paragraph.
undocumented="$(awk '
  /<enumvalue / { inside = 1; documented = 0; name = "" }
  inside && /<name>/ { name = $0; gsub(/.*<name>|<\/name>.*/, "", name) }
  inside && /<para>/ { documented = 1 }
  /<\/enumvalue>/ { if (!documented) print FILENAME ": enumerator " name " is not documented"; inside = 0 }
' build/docs/xml/*.xml | sort -u)"
# Nor does it name a class it never saw: one declared by a macro it does not expand. Every class
# the public headers declare at namespace scope, by a declaration or by an exception macro, must
# have its page.
headers="$(grep -oE '^ {2,}[a-z]+/[A-Za-z]+\.h' docs/Doxyfile)"
# shellcheck disable=SC2086  # the header names are words
for class in $(sed -nE 's/^(class|struct) (KORVANE_[A-Z]+_EXPORT )?([A-Za-z_]+)( final)? *[:{].*/\3/p
                       s/^KORVANE_DECLARE_[A-Z_]*EXCEPTION\(([A-Z_]+, *)?([A-Za-z_]+),.*/\2/p' $headers); do
  grep -q "<name>korvane::$class</name>" build/docs/xml/index.xml ||
    undocumented+="${undocumented:+$'\n'}class $class is missing from the reference"
done
if [ -n "$undocumented" ]; then
  echo "$undocumented" >&2
  exit 1
fi
echo "docs: build/docs/html/index.html (Korvane $KORVANE_VERSION)"
