#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, then builds
# again with ASan, UBSan and LeakSanitizer into build-asan/ and runs the tests
# there too, so a sanitizer finding fails the run.
# VX_SANITIZE=1 runs only the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-layers.py

# build_and_test DIR CMAKE-ARGS...
build_and_test() {
  local build_dir=$1
  shift
  cmake -S . -B "$build_dir" "$@" >/dev/null
  cmake --build "$build_dir" -j "$(nproc)"
  (cd "$build_dir" && ctest --output-on-failure -j "$(nproc)" --timeout 300)
}

if [ "${VX_SANITIZE:-0}" != 1 ]; then
  build_and_test build
fi
# The benchmarks measure the normal build; under the sanitizers they would
# only cost build time.
started=$SECONDS
build_and_test build-asan -DVX_SANITIZE=ON -DVX_BENCHMARKS=OFF
echo "sanitizer build and tests: $((SECONDS - started)) s"
