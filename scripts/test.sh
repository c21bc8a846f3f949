#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, then builds
# again with ASan, UBSan and LeakSanitizer into build-asan/ and runs every test
# there too, so a sanitizer finding fails the run.
# VX_SANITIZE=1 runs only the sanitizer build, with the same tests as its stage.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-layers.py

# build_and_test DIR CTEST-ARGS... -- CMAKE-ARGS...
build_and_test() {
  local build_dir=$1
  shift
  local ctest_args=()
  while [ "$1" != -- ]; do
    ctest_args+=("$1")
    shift
  done
  shift
  cmake -S . -B "$build_dir" "$@" >/dev/null
  cmake --build "$build_dir" -j "$(nproc)"
  (cd "$build_dir" && ctest --output-on-failure -j "$(nproc)" --timeout 300 "${ctest_args[@]}")
}

# The benchmarks measure the normal build; under the sanitizers they would
# only cost build time.
sanitize=(-DVX_SANITIZE=ON -DVX_BENCHMARKS=OFF)
# The sanitizer stage runs every test, the process tests (vxsvc and vxctl as
# processes, the console in a browser) included: on a two-core machine they add
# about six minutes to it. All but one: the store test that kills vxsvc after
# 20 to 1500 ms needs a service that reaches its first pass within that, which
# the sanitized service under load often does not; it runs in the normal build.
sanitized_tests=(-E '^StorePassProcessTest\.KilledAtRandomMoments')
if [ "${VX_SANITIZE:-0}" = 1 ]; then
  build_and_test build-asan "${sanitized_tests[@]}" -- "${sanitize[@]}"
  exit 0
fi
build_and_test build --
started=$SECONDS
build_and_test build-asan "${sanitized_tests[@]}" -- "${sanitize[@]}"
echo "sanitizer build and tests: $((SECONDS - started)) s"
