#!/usr/bin/env bash
# Runs a command again and again with one busy loop per core beside it, as a
# loaded machine runs the tests, and counts the runs that failed. Not a test
# of its own: it shows whether tests that wait for states hold under load.
# Usage: tests/under_load.sh RUNS COMMAND...
#   tests/under_load.sh 20 ctest --preset quick -j "$(nproc)"
#   tests/under_load.sh 1 bash .ci/run
set -uo pipefail
runs=$1
shift
cores=$(nproc)
loops=()
for _ in $(seq "$cores"); do
  (while :; do :; done) &
  loops+=($!)
done
trap 'kill "${loops[@]}" 2>/dev/null' EXIT
echo "$cores busy loops beside $runs run(s) of: $*"
failed=0
for run in $(seq "$runs"); do
  log=$(mktemp)
  if "$@" >"$log" 2>&1; then
    echo "run $run: passed"
  else
    failed=$((failed + 1))
    echo "run $run: FAILED; its last lines:"
    tail -n 30 "$log"
  fi
  rm -f "$log"
done
echo "$((runs - failed)) of $runs runs passed"
[ "$failed" -eq 0 ]
