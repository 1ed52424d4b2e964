#!/usr/bin/env bash
# The release rebuilt from its source download, as anyone checks a release,
# and held to the downloads this checkout's own builds made: the source
# archive is unpacked into a folder of another depth and the release is made
# there by its one command (cmake --workflow --preset release), with umask
# 002, the time zone Pacific/Kiritimati and the locale de_DE.UTF-8, where the
# checkout's builds had umask 022, UTC and C.UTF-8. Every download of it,
# the source archive among them, must be the same bytes as the one of that
# name that a platform's build made, as the lists the builds wrote beside
# them (SUMS, their SHA256SUMS) give them, and the release must hold those
# downloads by name and no other (tests/compare_release.sh): a difference
# names the download and shows diffoscope's summary of where the two differ.
# Its configure steps must warn of nothing.
# The release's dist/ is left in WORK.
# Usage: tests/reproducible_test.sh SOURCE_ARCHIVE WORK SUMS...
# (needs what the release needs, and diffoscope)
set -euo pipefail
tests=$(cd "$(dirname "$0")" && pwd)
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

"$tests/compare_release.sh" "$dist" "$@"
