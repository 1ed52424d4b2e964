#!/bin/sh
# The manual page renders without a warning and has every section a reader
# looks for, under the project's version. Usage: man_test.sh PAGE VERSION
set -eu
warnings=$(groff -man -ww -z "$1" 2>&1)
if [ -n "$warnings" ]; then
  printf 'groff warns:\n%s\n' "$warnings"
  exit 1
fi
text=$(MANWIDTH=80 man -l "$1" 2>&1 | col -b)
for section in NAME SYNOPSIS DESCRIPTION OPTIONS INPUT OUTPUT "EXIT STATUS" EXAMPLES NOTES; do
  printf '%s\n' "$text" | grep -qx "$section" || { echo "missing section: $section"; exit 1; }
done
printf '%s\n' "$text" | grep -q "abceval $2" || { echo "the page does not carry version $2"; exit 1; }
echo "renders cleanly with every section"
