#!/usr/bin/env bash
# Time of one `vxctl job import` of a job list file of JOBS jobs (six values each), which holds
# the hive's write lock for its whole transaction; compare it with the store's busy timeout
# (10 s), which is how long any other writer, the service included, waits for that lock.
# Not part of the tests. Usage: scripts/measure-job-import.sh [JOBS [BUILD_DIR]]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${1:-10000}"
build="${2:-build}"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
{
  printf '[SaveFileInfo]\r\nsFileType=Vantorix Job List Save File\r\n'
  for i in $(seq 1 "$jobs"); do
    printf '[Job%d]\r\nsJobName=Job%d\r\niFrequency=1\r\niHour=22\r\niMin=%d\r\n' "$i" "$i" $((i % 60))
    printf 'sProgram=/bin/true\r\nsCommand Line=-x %d\r\n' "$i"
  done
} >"$home/jobs.vxl"
for run in 1 2 3; do
  rm -f "$home"/*.db*
  start=$(date +%s%N)
  "$build/ctl/vxctl" --home "$home" import "$home/jobs.vxl" >/dev/null
  end=$(date +%s%N)
  echo "run $run: $jobs jobs imported in $(((end - start) / 1000000)) ms (busy timeout 10000 ms)"
done
