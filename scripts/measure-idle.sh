#!/usr/bin/env bash
# Measures what the idle service costs: vxsvc on a home with 501 daily jobs
# (none due during the measurement), CPU time over a minute from /proc, and
# resident memory. Not part of the tests. Usage: scripts/measure-idle.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j "$(nproc)" --target vxsvc vxctl >/dev/null
home=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$home"' EXIT
{
  printf 'REGEDIT4\r\n\r\n'
  for i in $(seq 0 500); do
    printf '[HKEY_LOCAL_MACHINE\\Software\\Brell Software\\Vantorix\\TimedJobs\\Job%03d]\r\n' "$i"
    printf '"sJobName"="Job%03d"\r\n"iFrequency"="1"\r\n"iHour"="%d"\r\n"iMin"="%d"\r\n' \
      "$i" $(( (10#$(date +%H) + 12) % 24 )) $((i % 60))
    printf '"sProgram"="/bin/true"\r\n\r\n'
  done
} > "$home/jobs.reg"
build-bench/ctl/vxctl --home "$home" store import "$home/jobs.reg"
build-bench/service/vxsvc --home "$home" &
pid=$!
sleep 5
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
before=$(cpu)
sleep "$seconds"
after=$(cpu)
rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
awk -v used=$((after - before)) -v t="$ticks" -v s="$seconds" -v rss="$rss" 'BEGIN {
  printf "cpu: %.3f s over %d s = %.4f %% of one core\nresident: %.1f MB\n",
         used / t, s, 100 * used / t / s, rss / 1024 }'
tail -n 2 "$home/log/vxrun.log"
