#!/usr/bin/env bash
# Benchmark (not a test): wall and CPU time of `vxctl plan --days 7` on 500 jobs, one
# of them every second, the others at fixed times. Usage: scripts/bench-plan.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
{
  printf 'REGEDIT4\r\n\r\n'
  for i in $(seq 1 499); do
    printf '[HKEY_LOCAL_MACHINE\\Software\\Brell Software\\Vantorix\\TimedJobs\\Job%03d]\r\n' "$i"
    printf '"sJobName"="Job%03d"\r\n"iFrequency"="1"\r\n"sProgram"="/bin/true"\r\n' "$i"
    printf '"iHour"="%d"\r\n"iMin"="%d"\r\n\r\n' $((i % 24)) $((i % 60))
  done
  printf '[HKEY_LOCAL_MACHINE\\Software\\Brell Software\\Vantorix\\TimedJobs\\EverySecond]\r\n'
  printf '"sJobName"="EverySecond"\r\n"iFrequency"="1"\r\n"sProgram"="/bin/true"\r\n'
  printf '"iCustomTimeType"="6"\r\n"iCustomTimeHourMin"="1"\r\n\r\n'
} > "$home/jobs.reg"
"$build/ctl/vxctl" --home "$home" reg import "$home/jobs.reg"
start=$(date +%s.%N)
/usr/bin/time -f "cpu %U s user, %S s system" "$build/ctl/vxctl" --home "$home" plan --from '2024-03-04 00:00:00' --days 7 > "$home/plan.txt"
end=$(date +%s.%N)
starts=$(tail -n +2 "$home/plan.txt" | wc -l)
echo "vxctl plan --days 7, 500 jobs: $starts starts in $(echo "$end - $start" | bc) s wall (load: $(cut -d' ' -f1 /proc/loadavg))"
# The plan must not change with its speed: compare this between builds.
echo "md5 of the plan: $(md5sum < "$home/plan.txt" | cut -d' ' -f1)"
