#!/usr/bin/env bash
# Writes a filter list of N entries in the tool's layout (CR LF line ends) to FILE.
#   scripts/gen-filter-list.sh N KIND FILE
# KIND old: names Filter-i; list: names Filter-i with other patterns; new: even i known
# (Filter-i), odd i new (New-i).
set -euo pipefail
awk -v n="$1" -v kind="$2" 'BEGIN {
  ORS = "\r\n"
  print "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>"
  print "<Filters>"
  print "  <Count>" n "</Count>"
  for (i = 0; i < n; i++) {
    if (kind == "new") name = (i % 2 == 0) ? "Filter-" i : "New-" i; else name = "Filter-" i
    include = (kind == "list") ? "*.cur" i : "*.e" i ";*.bak;" kind
    print "  <" i ">"
    print "    <Name>" name "</Name>"
    print "    <Include>" include "</Include>"
    if (i % 3 == 0) print "    <Exclude/>"; else print "    <Exclude>~*.tmp;" kind "</Exclude>"
    print "  </" i ">"
  }
  print "</Filters>"
}' > "$3"
