#!/usr/bin/env bash
# The release rebuilt from its source download, as anyone checks a release,
# and held to the downloads this checkout's own builds made: the source
# archive is unpacked into a folder of another depth and the release is made
# there by its one command (cmake --workflow --preset release), with umask
# 002, the time zone Pacific/Kiritimati and the locale de_DE.UTF-8, where the
# checkout's builds had umask 022, UTC and C.UTF-8. Every download of it,
# the source archive among them, must be the same bytes as the one of that
# name that a platform's build made, as the lists the builds wrote beside
# them (SUMS, their SHA256SUMS) give them, and each list's downloads must be
# in the release; a difference names the download and shows diffoscope's
# summary of where the two differ. Its configure steps must warn of nothing.
# The release's dist/ is left in WORK.
# Usage: tests/reproducible_test.sh SOURCE_ARCHIVE WORK SUMS...
# (needs what the release needs, and diffoscope)
set -euo pipefail
archive=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$2
shift 2
mkdir -p "$work"

# The source download, unpacked as a user would, and the release made there.
top=$work/a/second/user
mkdir -p "$top"
tar -xzf "$archive" -C "$top"
src=$(echo "$top"/abceval-*)
set +e
(
  set -e
  umask 002
  cd "$src"
  # As a user makes it: without the flags the test command gives its own
  # builds (-Werror, under which CMake's probe of the compiler's ABI fails
  # and its install folders then warn).
  env -u CXXFLAGS -u CFLAGS -u LDFLAGS TZ=Pacific/Kiritimati LC_ALL=de_DE.UTF-8 cmake --workflow --preset release
) >"$work/release.log" 2>&1
status=$?
set -e
if [ "$status" -ne 0 ]; then
  tail -n 40 "$work/release.log"
  echo "the release made from the source download failed (its whole output: $work/release.log)"
  exit 1
fi
# Its configure steps warn of nothing (a variable given and not used, say).
if grep -n -A3 "^CMake [A-Za-z ]*Warning" "$work/release.log"; then
  echo "the release's configure warned (its whole output: $work/release.log)"
  exit 1
fi
dist=$src/dist
(cd "$dist" && sha256sum --quiet -c SHA256SUMS)

differ=0
checked=0
for sums in "$@"; do
  folder=$(dirname "$sums")
  while read -r sum name; do
    checked=$((checked + 1))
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
released=$(grep -c . "$dist/SHA256SUMS")
if [ "$released" -ne "$checked" ]; then
  echo "the release has $released downloads, the platforms' builds $checked"
  differ=1
fi
if [ "$differ" -ne 0 ]; then
  echo "the release from the source download differs from the checkout's builds"
  exit 1
fi
echo "$checked downloads the same bytes from the source download as from the checkout: $dist"
