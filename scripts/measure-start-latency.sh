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
# What the kernel and the stamp need by themselves: the stamp started 30 times
# the way the service starts a program (posix_spawn, signals reset, stdin from
# /dev/null, both streams into a file, a working directory, no other files),
# from a small program; the service's own share is the rest.
cat > "$home/alone.c" <<'C'
#define _GNU_SOURCE
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
extern char** environ;
int main(int argc, char** argv) {
  for (int i = 0; i < 30; ++i) {
    int out = open(argv[2], O_RDWR | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    int dir = open(argv[3], O_PATH | O_DIRECTORY | O_CLOEXEC);
    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_init(&actions);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, out, 2);
    posix_spawn_file_actions_addfchdir_np(&actions, dir);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    char* args[] = {argv[1], NULL};
    struct timespec before;
    clock_gettime(CLOCK_REALTIME, &before);
    pid_t pid;
    if (posix_spawn(&pid, argv[1], &actions, &attr, args, environ) != 0) return 1;
    waitpid(pid, NULL, 0);
    char text[64] = {0};
    pread(out, text, sizeof text - 1, 0);
    printf("%.3f\n", (atof(text) - before.tv_sec - before.tv_nsec / 1e9) * 1000);
    close(out);
    close(dir);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    usleep(20000);
  }
  return 0;
}
C
cc -O2 -o "$home/alone" "$home/alone.c"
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
"$home/alone" "$home/stamp" "$home/ran/alone.out" "$home" > "$home/ran/alone.txt"
python3 - "$home/ran/out.txt" "$start" "$minutes" "$home/ran/alone.txt" <<'PY'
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
alone = sorted(float(line) for line in open(sys.argv[4]))
print(f"the stamp program alone, from its spawn to its stamp: median {statistics.median(alone):.1f} ms, "
      f"worst {alone[-1]:.1f} ms")
PY
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
