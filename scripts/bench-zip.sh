#!/usr/bin/env bash
# Builds the zip benchmark (optimised build in build-bench/) and runs it: the zip and unzip jobs'
# archive work against Info-ZIP's zip -6 and unzip on 100 MB of mixed data. Not part of the test
# command. Arguments: [MEGABYTES [ROUNDS]]; its files go to TMPDIR and are removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j "$(nproc)" --target zip_bench
build-bench/bench/zip_bench "$@"
