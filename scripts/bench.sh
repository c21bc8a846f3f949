#!/usr/bin/env bash
# Builds and runs the benchmarks (optimised build in build-bench/). They are not
# part of the test command. Extra arguments go to each benchmark program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j "$(nproc)" --target store_bench tick_bench run_history_bench file_copy_bench ftp_bench vxctl
# Hives go to TMPDIR; point it at a disk folder to measure real fsync costs.
for bench in store_bench tick_bench run_history_bench; do
  build-bench/bench/$bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@"
done
# The planner on 500 jobs over 7 days.
scripts/bench-plan.sh build-bench
# The copy job against cp and cp -r; about 2.3 GB under TMPDIR while it runs.
build-bench/bench/file_copy_bench "$@"
# The FTP job against the curl command line on loopback (pyftpdlib); about 1.5 GB under TMPDIR.
build-bench/bench/ftp_bench "$@"
