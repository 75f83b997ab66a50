#!/usr/bin/env bash
# Runs a GoogleTest program's tests in <parts> processes side by side, GoogleTest's shards of the
# tests its arguments select, and fails when any part fails. For suites whose tests mostly wait in
# real time (on the programs they launch, on recordings): their parts take one test slot of ctest's
# between them. Each part's output is printed whole, in turn, once it has ended (or, when ctest
# stops the entry, as far as it got).
#   run-in-parts.sh <parts> <program> [arguments...]
set -u
parts=$1
shift
logs=$(mktemp -d "${VEXMARA_TEST_TMP:-${TMPDIR:-/tmp}}/parts.XXXXXX")
pids=()
print_part() { echo "--- part $(($1 + 1)) of $parts"; cat "$logs/$1.log"; }
stopped() {
  kill -TERM "${pids[@]}" 2>/dev/null
  wait
  for ((i = 0; i < parts; i++)); do print_part "$i"; done
  rm -rf "$logs"
  exit 1
}
trap stopped TERM INT
for ((i = 0; i < parts; i++)); do
  GTEST_TOTAL_SHARDS=$parts GTEST_SHARD_INDEX=$i "$@" >"$logs/$i.log" 2>&1 &
  pids+=($!)
done
status=0
for ((i = 0; i < parts; i++)); do
  wait "${pids[$i]}" || status=1
done
trap - TERM INT
for ((i = 0; i < parts; i++)); do print_part "$i"; done
rm -rf "$logs"
exit $status
