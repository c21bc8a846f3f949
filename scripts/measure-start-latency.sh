#!/usr/bin/env bash
# Start latency and skipped seconds: one program job for every second from 1 to
# 59 of each of the next MINUTES minutes (at most 8, the table holds 501 jobs).
# Each job records the wall-clock time at which its program ran; a second that
# had no pass leaves its job without a record. Not part of the tests. Under
# load, run it as `chrt -f 10 scripts/measure-start-latency.sh ...` to see the
# service's own lateness rather than the waits for a CPU.
# Usage: scripts/measure-start-latency.sh [MINUTES] [BUILD_DIR]
# Without BUILD_DIR it builds vxsvc and vxctl in build-bench (Release) first;
# with it, it takes the programs already built there.
set -euo pipefail
cd "$(dirname "$0")/.."
minutes="${1:-3}"
build="${2:-}"
if [[ -z "$build" ]]; then
  build=build-bench
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j "$(nproc)" --target vxsvc vxctl >/dev/null
fi
home=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$home"' EXIT
mkdir -p "$home/ran"
# The stamp: a static program that prints the wall clock and ends, so what is
# measured is the service's start of it, not a dynamic loader's work.
cat > "$home/stamp.c" <<'C'
#include <stdio.h>
#include <time.h>
int main(void) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  printf("%lld.%09ld\n", (long long)now.tv_sec, now.tv_nsec);
  return 0;
}
C
cc -O2 -static -o "$home/stamp" "$home/stamp.c"
start=$(( $(date +%s) / 60 * 60 + 120 ))  # the minute after next
{
  printf 'REGEDIT4\r\n\r\n'
  for m in $(seq 0 $((minutes - 1))); do
    t=$((start + m * 60))
    hour=$((10#$(date -d "@$t" +%H)))
    minute=$((10#$(date -d "@$t" +%M)))
    for s in $(seq 1 59); do
      name="J${m}_$s"
      printf '[HKEY_LOCAL_MACHINE\\Software\\Brell Software\\Vantorix\\TimedJobs\\%s]\r\n' "$name"
      printf '"sJobName"="%s"\r\n"iFrequency"="1"\r\n"iHour"="%d"\r\n"iMin"="%d"\r\n"iSec"="%d"\r\n' \
        "$name" "$hour" "$minute" "$s"
      printf '"sProgram"="%s"\r\n' "$home/stamp"
      printf '"iWinApp"="0"\r\n\r\n'
    done
  done
} > "$home/jobs.reg"
"$build/ctl/vxctl" --home "$home" store import "$home/jobs.reg"
"$build/service/vxsvc" --home "$home" > "$home/ran/service.txt" &
pid=$!
sleep $(( start + minutes * 60 - $(date +%s) + 3 ))
kill "$pid"
wait "$pid" || true
# Each run's output is kept in a file of its own under runs/.
cat "$home"/runs/*/*.log > "$home/ran/out.txt" 2>/dev/null || true
python3 - "$home/ran/out.txt" "$start" "$minutes" "$home/stamp" <<'PY'
import sys, statistics
times = [float(line) for line in open(sys.argv[1]) if line.strip()]
start, minutes = int(sys.argv[2]), int(sys.argv[3])
expected = {start + m * 60 + s for m in range(minutes) for s in range(1, 60)}
seen = {int(t) for t in times}
latencies = sorted((t - int(t)) * 1000 for t in times if int(t) in expected)
print(f"starts: {len(latencies)} of {len(expected)}; seconds without a start: {len(expected - seen)}")
if latencies:
    print(f"latency from the second boundary to the program running: median {statistics.median(latencies):.1f} ms, "
          f"worst {latencies[-1]:.1f} ms")
# What the stamp program costs by itself on this machine (exec, loading, its
# clock read), started the same way: the service's own share is the rest.
import subprocess, time
alone = []
for _ in range(30):
    before = time.time()
    stamp = float(subprocess.run([sys.argv[4]], capture_output=True).stdout)
    alone.append((stamp - before) * 1000)
    time.sleep(0.02)
alone.sort()
print(f"the stamp program alone, from its spawn to its stamp: median {statistics.median(alone):.1f} ms, "
      f"worst {alone[-1]:.1f} ms")
PY
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
