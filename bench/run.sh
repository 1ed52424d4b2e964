#!/bin/sh
# Prints the figures: the core benchmark beside its long double rendering,
# then the start-up instruction counts. Usage: bench/run.sh [BUILD_DIR]
set -eu
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
"$build/bench/core_bench" --benchmark_min_time=0.5
"$here/startup.sh" "$build/abceval"
