#!/usr/bin/env bash
# A release's dist/ held to the downloads that the platforms' builds made,
# by name and by bytes: every download on a build's list (SUMS: each
# build's SHA256SUMS) must be in the release with that sum, the release must
# hold no download that no build made, and no name may be on two lists. A
# difference in bytes shows diffoscope's summary of where the two differ,
# where diffoscope is there.
# Usage: tests/compare_release.sh DIST SUMS...
set -euo pipefail
dist=$1
shift
differ=0
checked=0
made=()
for sums in "$@"; do
  folder=$(dirname "$sums")
  while read -r sum name; do
    checked=$((checked + 1))
    made+=("$name")
    if [ ! -f "$dist/$name" ]; then
      echo "MISSING $name (made in $folder, not by the release)"
      differ=1
    elif grep -qxF "$sum  $name" "$dist/SHA256SUMS"; then
      echo "same    $name ($(wc -c <"$dist/$name") bytes)"
    else
      echo "DIFFERS $name (the release's, and $folder's)"
      diffoscope --no-progress --text - "$dist/$name" "$folder/$name" | head -n 40 || true
      differ=1
    fi
  done <"$sums"
done
# The release's downloads by name, each one that a platform's build made:
# one of the release that no build made is named, and so is a name that two
# builds' lists both give.
while read -r name; do
  echo "EXTRA   $name (in the release, made by no platform's build)"
  differ=1
done < <(LC_ALL=C comm -23 <(awk '{ print $2 }' "$dist/SHA256SUMS" | LC_ALL=C sort) <(printf '%s\n' "${made[@]}" | LC_ALL=C sort))
while read -r name; do
  echo "TWICE   $name (on more than one platform's list)"
  differ=1
done < <(printf '%s\n' "${made[@]}" | sort | uniq -d)
if [ "$differ" -ne 0 ]; then
  echo "the release in $dist differs from the builds that made the lists"
  exit 1
fi
echo "$checked downloads the same bytes in $dist as the builds made"
