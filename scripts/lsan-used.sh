#!/bin/bash
# Which leak suppressions (tests/sanitizer/lsan.supp) the last test run of a sanitizer build used,
# summed over all its processes, and in which tests: the leak check's memory that nobody reads
# otherwise. Usage: scripts/lsan-used.sh [build folder, build-asan/ by default]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
log="${1:-$here/build-asan}/Testing/Temporary/LastTest.log"
[ -f "$log" ] || { echo "no test log in $log" >&2; exit 1; }
echo "leak suppressions used (count, bytes, tests, template):"
awk '
  /^[0-9]+\/[0-9]+ Test: / { test = $3 }
  /^Suppressions used:/ { inblock = 1; getline; next }
  inblock && /^-+$/ { inblock = 0; next }
  inblock && NF >= 3 {
    t = $0; sub(/^ *[0-9]+ +[0-9]+ +/, "", t)
    count[t] += $1; bytes[t] += $2
    if (index(" " tests[t] " ", " " test " ") == 0) { tests[t] = tests[t] " " test; ntests[t]++ }
  }
  END {
    n = 0
    for (t in count) { printf "%8d %12d %4d  %s\n", count[t], bytes[t], ntests[t], t; n++ }
    if (n == 0) print "       none"
  }' "$log" | sort -rn
