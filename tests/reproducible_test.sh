#!/usr/bin/env bash
# Every download of the release rebuilt from its source download, as anyone
# checks a release: the source archive in DIST (the release that
# `cmake --workflow --preset release` made from this checkout, with umask
# 022, the time zone UTC and the locale C.UTF-8) is unpacked into a folder
# of another depth, and the release is made again there with umask 002, the
# time zone Pacific/Kiritimati and the locale de_DE.UTF-8. Each download,
# the source archive among them, and SHA256SUMS must be the same bytes in
# both, and neither may hold a file the other lacks; a difference names the
# download and shows diffoscope's summary of where the two differ.
# Usage: tests/reproducible_test.sh DIST [work folder]   (needs what the
# release needs, and diffoscope)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dist=$(cd "$1" && pwd)
work=${2:-$(mktemp -d)}
mkdir -p "$work"
version=$(sed -n 's/^project(abceval VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")

# The source download, unpacked as a user would, and the release made there.
top=$work/a/second/user
mkdir -p "$top"
tar -xzf "$dist/abceval-$version.tar.gz" -C "$top"
src=$top/abceval-$version
set +e
(
  set -e
  umask 002
  cd "$src"
  TZ=Pacific/Kiritimati LC_ALL=de_DE.UTF-8 cmake --workflow --preset release
) >"$work/release.log" 2>&1
status=$?
set -e
if [ "$status" -ne 0 ]; then
  tail -n 40 "$work/release.log"
  echo "the release made from the source download failed (its whole output: $work/release.log)"
  exit 1
fi

again=$src/dist
differ=0
names=$( (cd "$dist" && ls; cd "$again" && ls) | sort -u)
for name in $names; do
  a=$dist/$name
  b=$again/$name
  if [ ! -f "$a" ] || [ ! -f "$b" ]; then
    echo "ONLY IN ONE $name"
    differ=1
  elif cmp -s "$a" "$b"; then
    echo "same    $name ($(wc -c <"$a") bytes)"
  else
    echo "DIFFERS $name"
    diffoscope --no-progress --text - "$a" "$b" | head -n 40 || true
    differ=1
  fi
done
if [ "$differ" -ne 0 ]; then
  echo "the release from the source download differs from the one from the checkout"
  exit 1
fi
echo "$(echo "$names" | wc -w) files the same bytes in both releases"
