#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (ASan + UBSan) and runs them
# one after the other, each for SECONDS or a million inputs, whichever comes
# first. Not part of the normal build or the test command.
#
#   scripts/fuzz.sh [SECONDS [TARGET...]]   (default 60; all targets)
#
# The build, the grown corpora and any crash files live in build-fuzz/; the
# committed seeds in fuzz/corpus/TARGET are read, never written. With
# FUZZ_AS_NOBODY=1 and run as root, the targets run as "nobody", so that a
# fault in zip_extract's confinement could not write anywhere that matters.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(reg_file ini_file job_list_file shell_link number_text date_text ftp_listing server_address zip_extract cookie_header listen_address date_time_text)
out=build-fuzz
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$out" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVX_FUZZ=ON -DVX_BENCHMARKS=OFF "${launcher[@]}" >/dev/null
cmake --build "$out" -j"${FUZZ_JOBS:-2}" --target "${targets[@]/%/_fuzz}" >/dev/null

scratch=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export TMPDIR=$scratch
run=()
if [ "${FUZZ_AS_NOBODY:-0}" = 1 ] && [ "$(id -u)" -eq 0 ]; then
  mkdir -p "${targets[@]/#/$out/corpus/}"
  chown -R nobody:nogroup "$out/corpus" "$scratch"
  chown nobody:nogroup "$out"
  run=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
fi
for target in "${targets[@]}"; do
  corpus=$out/corpus/$target
  mkdir -p "$corpus"
  echo "== $target: ${seconds}s or 1000000 inputs"
  "${run[@]}" "$out/fuzz/${target}_fuzz" -max_total_time="$seconds" -runs=1000000 -max_len=65536 -timeout=20 \
    -rss_limit_mb=2048 -artifact_prefix="$out/$target-" -print_final_stats=1 \
    "$corpus" "fuzz/corpus/$target" 2>&1 |
    grep -E '^(#[0-9]+[[:space:]]+DONE|stat::(number_of_executed_units|average_exec_per_sec|new_units_added)|==[0-9]+==|SUMMARY|artifact_prefix|Test unit written|extraction left)' || true
done
ls "$out"/*-crash-* "$out"/*-leak-* "$out"/*-timeout-* "$out"/*-oom-* 2>/dev/null || echo "no crash, leak, timeout or oom files"
