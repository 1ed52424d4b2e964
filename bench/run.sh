#!/bin/sh
# Prints the figures: the core benchmark beside its long double rendering,
# then the start-up instruction counts, a million triples through --batch
# beside the hardware-float floor, the plain C loop and the I/O floor, then
# the size of the MS-DOS program and its batch's cycles per triple.
# Usage: bench/run.sh [BUILD_DIR [DOS_BUILD_DIR]]
set -eu
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
"$build/bench/core_bench" --benchmark_min_time=0.5
"$here/startup.sh" "$build/abceval"
python3 "$here/batch.py" "$build"
# The size of the MS-DOS program, when it has been built (cmake/msdos.cmake).
dos=${2:-build-dos}/abceval.com
if [ -f "$dos" ]; then
  echo "abceval.com (MS-DOS): $(wc -c <"$dos") bytes"
  python3 "$here/dos_batch.py" "${2:-build-dos}"
fi
