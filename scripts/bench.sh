#!/usr/bin/env bash
# Builds and runs the benchmarks (optimised build in build-bench/). They are not
# part of the test command. Extra arguments go to each benchmark program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j "$(nproc)" --target store_bench tick_bench run_history_bench file_copy_bench ftp_bench vxctl
# Other work on the machine shows in every figure: the load goes next to each.
load() { echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"; }
# Hives go to TMPDIR; point it at a disk folder to measure real fsync costs.
for bench in store_bench tick_bench run_history_bench; do
  load
  build-bench/bench/$bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@"
done
# The cached store read is BM_ReadTextSameStore above.
# The planner on 500 jobs over 7 days: wall and CPU time.
load
scripts/bench-plan.sh build-bench
# The copy job against cp and cp -r, then cp's time over the job's (1.0 or more:
# the job is as fast as cp); about 2.3 GB under TMPDIR while it runs.
copy_results=$(mktemp)
trap 'rm -f "$copy_results"' EXIT
load
build-bench/bench/file_copy_bench --benchmark_out="$copy_results" --benchmark_out_format=json "$@"
python3 - "$copy_results" <<'PY'
import json, sys
times = {b["name"]: b["real_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]
         if b.get("run_type", "iteration") == "iteration"}
for what, cp, job in (("one 1 GiB file", "BM_CpOneFile", "BM_CopyJobOneFile"),
                      ("20,000 small files", "BM_CpRSmallFiles", "BM_CopyJobSmallFiles")):
    if cp in times and job in times:
        print(f"copy job against cp, {what}: {times[cp] / times[job]:.2f}x")
PY
# The FTP job against the curl command line on loopback (pyftpdlib); about 1.5 GB under TMPDIR.
load
build-bench/bench/ftp_bench "$@"
# CPU time of the idle service with 501 jobs, none due (one minute).
load
scripts/measure-idle.sh
