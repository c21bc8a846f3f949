#!/usr/bin/env bash
# Installs what is missing, builds, and runs the service in the foreground on a
# home directory (default: $VX_HOME, else ./demo-home in the checkout). A fresh
# home is seeded from scripts/demo-home.reg. Stop it with Ctrl-C.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target vxsvc vxctl
home="${VX_HOME:-$PWD/demo-home}"
mkdir -p "$home"
if [ ! -e "$home/HKEY_LOCAL_MACHINE.db" ]; then
  build/ctl/vxctl --home "$home" store import scripts/demo-home.reg
  echo "Seeded a new home in $home"
fi
echo "Job log: $home/log/vxrun.log   debug log: $home/log/vxdebug.log"
echo "The demo job prints a line here every 10 seconds and logs its end in the job log."
echo "Inspect the store with: build/ctl/vxctl --home '$home' store list 'HKLM\\Software\\Brell Software\\Vantorix'"
exec build/service/vxsvc --home "$home"
