#!/bin/sh
# The start-up figure: whole-process instruction counts of one run on the
# input "1 2 3", under callgrind, for abceval and for the plain C baseline.
# Usage: bench/startup.sh [path/to/abceval]   (default build/abceval)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
program=${1:-build/abceval}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -fno-math-errno -o "$work/baseline" "$here/baseline.c"
printf '1 2 3\n' > "$work/input"

# In an empty environment: the C library's start walks every variable of
# it (a static program's most of all), so that the count would move with
# whatever the caller has exported.
count() {
  env -i "$(command -v valgrind)" --tool=callgrind --callgrind-out-file=/dev/null "$1" < "$work/input" 2>&1 >/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

ours=$(count "$program")
base=$(count "$work/baseline")
echo "instructions, one run on '1 2 3' (valgrind --tool=callgrind):"
echo "  abceval:         $ours"
echo "  plain C (stdio): $base"
awk -v o="$ours" -v b="$base" 'BEGIN { printf "  ratio:           %.3f (abceval to the plain C version, bench/baseline.c)\n", o / b }'
