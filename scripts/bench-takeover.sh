#!/usr/bin/env bash
# Takeover of a job group on a PostgreSQL store: 50 fail-overs by kill -9 and
# 50 by SIGSTOP (median and worst, to the takeover and to the first start),
# then what the run ledger adds to a start. Optimised build in build-bench/;
# the server is a fresh one of the tests' kind (127.0.0.1, fsync off).
# Usage: scripts/bench-takeover.sh [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j2 --target vxsvc takeover_bench run_ledger_bench
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
build-bench/bench/takeover_bench build-bench/service/vxsvc "${1:-50}"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
build-bench/bench/run_ledger_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
