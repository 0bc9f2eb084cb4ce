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
if [ -n "$undocumented" ]; then
  echo "$undocumented" >&2
  exit 1
fi
echo "docs: build/docs/html/index.html (Korvane $KORVANE_VERSION)"
