#!/usr/bin/env bash
# Every download built twice, as two users would build it: once from a
# checkout (a clone of this one's HEAD), and once from the source archive
# that first build made, unpacked, as a user rebuilds a release from its
# source download; in two folders of different depth, with umask 022 and
# 002, the time zones UTC and Pacific/Kiritimati, and the locales C.UTF-8
# and de_DE.UTF-8. Each artefact, the source archive itself among them,
# must be the same bytes in both; a difference names the artefact and shows
# diffoscope's summary of where the two differ.
# Usage: tests/reproducible_test.sh [work folder]   (needs what the test
# command's native, Windows, DOS and web builds need, and diffoscope)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-$(mktemp -d)}
mkdir -p "$work"
jobs=${JOBS:-$(nproc)}
version=$(sed -n 's/^project(abceval VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")

# One user's build of every download, in the folder $1.
# The sources are there already, in $1/abceval.
build_all() {
  local top=$1
  local src=$top/abceval
  # Not under || : there errexit would stop at nothing inside, and a failed
  # build would go on to the next.
  set +e
  (
    set -e
    cd "$src"
    cmake -S . -B build -DABCEVAL_TESTS=OFF
    cmake --build build -j "$jobs"
    cmake --build build --target source_archive
    cmake --build build --target deb tarball
    for processor in i386 aarch64 armhf; do
      cmake -S . -B "build-$processor" -DCMAKE_TOOLCHAIN_FILE="cmake/$processor.cmake" -DABCEVAL_TESTS=OFF
      cmake --build "build-$processor" --target deb tarball
    done
    cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DABCEVAL_TESTS=OFF
    cmake --build build-windows -j "$jobs" --target download
    cmake -S . -B build-dos -DCMAKE_TOOLCHAIN_FILE=cmake/msdos.cmake -DABCEVAL_TESTS=OFF
    cmake --build build-dos -j "$jobs" --target download
    cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32.cmake -DABCEVAL_TESTS=OFF
    cmake --build build-web -j "$jobs" --target download
  ) >"$top.log" 2>&1
  local status=$?
  set -e
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$top.log"
    echo "the build in $top failed"
    exit 1
  fi
}

one=$work/one
two=$work/a/second/user
mkdir -p "$one" "$two/abceval"
git clone -q "$root" "$one/abceval"
(umask 022 && TZ=UTC LC_ALL=C.UTF-8 build_all "$one")
tar -xzf "$one/abceval/build/abceval-$version.tar.gz" -C "$two/abceval" --strip-components=1
(umask 002 && TZ=Pacific/Kiritimati LC_ALL=de_DE.UTF-8 build_all "$two")

artefacts=(
  build/abceval "build/abceval_${version}_amd64.deb" "build/abceval-$version.tar.gz" build/static/abceval
  "build/abceval-$version-linux-x86_64.tar.gz" build/SHA256SUMS
  build-i386/abceval "build-i386/abceval_${version}_i386.deb" build-i386/static/abceval
  "build-i386/abceval-$version-linux-i386.tar.gz" build-i386/SHA256SUMS
  build-aarch64/abceval "build-aarch64/abceval_${version}_arm64.deb" build-aarch64/static/abceval
  "build-aarch64/abceval-$version-linux-aarch64.tar.gz" build-aarch64/SHA256SUMS
  build-armhf/abceval "build-armhf/abceval_${version}_armhf.deb" build-armhf/static/abceval
  "build-armhf/abceval-$version-linux-armhf.tar.gz" build-armhf/SHA256SUMS
  build-windows/abceval.exe "build-windows/abceval-$version-windows-x86_64.zip" build-windows/SHA256SUMS
  build-dos/abceval.com build-dos/ABCEVAL.ZIP build-dos/SHA256SUMS
  build-web/abceval.wasm "build-web/abceval-$version.html" build-web/SHA256SUMS
)
differ=0
for artefact in "${artefacts[@]}"; do
  a=$one/abceval/$artefact
  b=$two/abceval/$artefact
  if [ ! -f "$a" ] || [ ! -f "$b" ]; then
    echo "MISSING $artefact"
    differ=1
  elif cmp -s "$a" "$b"; then
    echo "same    $artefact ($(wc -c <"$a") bytes)"
  else
    echo "DIFFERS $artefact"
    diffoscope --no-progress --text - "$a" "$b" | head -n 40 || true
    differ=1
  fi
done
if [ "$differ" -ne 0 ]; then
  echo "the two builds differ"
  exit 1
fi
echo "${#artefacts[@]} artefacts the same bytes in both builds"
