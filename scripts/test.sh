#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# VX_SANITIZE=1 builds with ASan/UBSan into build-asan/ instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-layers.py
build_dir=build
cmake_args=()
if [ "${VX_SANITIZE:-0}" = 1 ]; then
  build_dir=build-asan
  cmake_args+=(-DVX_SANITIZE=ON)
fi
cmake -S . -B "$build_dir" "${cmake_args[@]}" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
cd "$build_dir"
ctest --output-on-failure -j "$(nproc)" --timeout 300
