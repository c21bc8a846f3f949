#!/usr/bin/env bash
# Builds the installer's libFuzzer targets with clang (ASan + UBSan) and runs
# each for a while. Not part of the normal build or the test command.
#
#   scripts/fuzz-installer.sh [SECONDS_PER_TARGET [TARGET...]]   (default 180; payload szdd)
#
# Build, corpora and any crash files live in build-fuzz-installer/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-180}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(payload szdd)
out=build-fuzz-installer
mkdir -p "$out"

flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I.)
read -r -a mspack <<<"$(pkg-config --cflags --libs libmspack)"
core=(installer/payload.cc installer/installer.cc installer/scratch_name.cc
      installer/szdd_compressor.cc installer/szdd_expander.cc installer/file_times.cc
      installer/message_text.cc installer/resources.cc)
clang++ "${flags[@]}" installer/payload_fuzz.cc "${core[@]}" "${mspack[@]}" -o "$out/payload_fuzz"
clang++ "${flags[@]}" installer/szdd_fuzz.cc "${core[@]}" "${mspack[@]}" -o "$out/szdd_fuzz"

# Seeds: small real payloads, with plain entries and mscompress output.
seeds=$out/payload-seeds
mkdir -p "$seeds" "$out/payload-corpus" "$out/szdd-corpus"
scratch=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$scratch"' EXIT
printf 'hello hello hello, setup here\n' >"$scratch/a.txt"
head -c 3000 /usr/bin/env >"$scratch/b.bin"
mscompress "$scratch/a.txt" "$scratch/b.bin"
/usr/bin/python3 - "$scratch" "$seeds" <<'PY'
import struct, sys
src, seeds = sys.argv[1], sys.argv[2]
def entry(name, data, compressed, time=1000000000):
    return struct.pack('<IiB', len(data), time, compressed) + name + b'\0' + data
end = struct.pack('<I', 0)
a = open(src + '/a.txt', 'rb').read(); az = open(src + '/a.txt_', 'rb').read()
bz = open(src + '/b.bin_', 'rb').read()
cases = {
    'empty': end,
    'plain': entry(b'A.TXT', a, 0) + end,
    'compressed': entry(b'A.TXT', az, 1) + entry(b'B.BIN', bz, 1, 0) + end,
    'setup': entry(b'README', a, 0) + entry(b'SETUP.EXE', az, 1) + end,
}
for name, data in cases.items():
    open(f'{seeds}/{name}', 'wb').write(data)
PY
cp "$scratch/a.txt" "$scratch/b.bin" "$out/szdd-corpus/"

export TMPDIR=$scratch
for target in "${targets[@]}"; do
  corpus=$out/$target-corpus
  extra=()
  max_len=65536
  [ "$target" = payload ] && extra=("$seeds")
  # Four windows' worth is enough for the compressor and keeps runs quick.
  [ "$target" = szdd ] && max_len=16384
  echo "== $target: ${seconds}s"
  "$out/${target}_fuzz" -max_total_time="$seconds" -max_len="$max_len" -timeout=20 -rss_limit_mb=2048 \
    -artifact_prefix="$out/$target-" -print_final_stats=1 "$corpus" "${extra[@]}" 2>&1 |
    grep -E '^(#[0-9]+[[:space:]]+DONE|stat::|==[0-9]+==|SUMMARY|invariant|round trip|artifact)' || true
done
ls "$out"/*-crash-* "$out"/*-leak-* "$out"/*-timeout-* 2>/dev/null || echo "no crash, leak or timeout files"
