#!/usr/bin/env bash
# Builds the Debian package vantorix_<version>_amd64.deb with CPack and puts it
# into OUT_DIR (default: the checkout), then: sudo apt install ./vantorix_*.deb
#   scripts/package.sh [BUILD_DIR [OUT_DIR]]
# Only the installed programs are built, not the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
out_dir=${2:-.}
scripts/install-deps.sh
cmake -S . -B "$build_dir" >/dev/null
cmake --build "$build_dir" -j "$(nproc)" \
  --target vxsvc vxctl vxwnt packstart packstart-pack vx_install_files
build_dir=$(cd "$build_dir" && pwd)
out_dir=$(cd "$out_dir" && pwd)
rm -f "$build_dir"/vantorix_*.deb
(cd "$build_dir" && cpack -G DEB -B "$build_dir/_CPack_Packages_out" >/dev/null)
deb=$(ls "$build_dir"/_CPack_Packages_out/vantorix_*_amd64.deb)
if [ "$(dirname "$deb")" != "$out_dir" ]; then
  cp "$deb" "$out_dir/"
fi
echo "$out_dir/$(basename "$deb")"
