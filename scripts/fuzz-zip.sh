#!/usr/bin/env bash
# Builds the unzip job's extraction fuzz target with clang (libFuzzer, ASan + UBSan) and runs it.
# Not part of the normal build or the test command.
#
#   scripts/fuzz-zip.sh [SECONDS]   (default 600)
#
# It starts from the committed seeds in fuzz/zip_extract/; the growing corpus and any crash files
# live in build-fuzz-zip/. Run as root, the target runs as "nobody", so that a fault in the
# confinement could not write anywhere that matters.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
out=build-fuzz-zip
mkdir -p "$out/corpus"
# Every run writes and removes a small tree: memory is the quick place for it.
scratch=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$scratch"' EXIT

flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I.)
read -r -a libzip <<<"$(pkg-config --cflags --libs libzip)"
sources=(fuzz/zip_extract_fuzz.cc jobs/files/zip_component.cc jobs/files/zip_entry_path.cc
         jobs/files/wildcard_match.cc platform/zip_archive.cc platform/confined_folder.cc
         platform/directory.cc platform/file_info.cc platform/file_handle.cc)
clang++ "${flags[@]}" "${sources[@]}" "${libzip[@]}" -o "$out/zip_extract_fuzz"

run=()
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody:nogroup "$out/corpus" "$scratch"
  chown nobody:nogroup "$out"
  run=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
fi
echo "== zip_extract: ${seconds}s"
TMPDIR=$scratch "${run[@]}" "$out/zip_extract_fuzz" -max_total_time="$seconds" \
  -max_len=65536 -timeout=20 -rss_limit_mb=2048 -artifact_prefix="$out/zip_extract-" \
  -print_final_stats=1 "$out/corpus" fuzz/zip_extract 2>&1 |
  grep -E '^(#[0-9]+[[:space:]]+DONE|stat::|==[0-9]+==|SUMMARY|extraction left|artifact)' || true
ls "$out"/zip_extract-crash-* "$out"/zip_extract-leak-* "$out"/zip_extract-timeout-* 2>/dev/null ||
  echo "no crash, leak or timeout files"
