#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, skipping what is already there.
set -euo pipefail
packages=(
  build-essential cmake pkg-config clang
  libsqlite3-dev libcli11-dev libgtest-dev libgmock-dev libbenchmark-dev
  libmspack-dev mscompress faketime tzdata python3
  libcairo2-dev libpango1.0-dev libcups2-dev fonts-dejavu-core poppler-utils
  libzip-dev zip unzip
  libx11-dev xvfb
  libcurl4-openssl-dev python3-aiosmtpd python3-pyftpdlib python3-openssl openssl netbase media-types
  libssh-dev libpam0g-dev openssh-server
  postgresql libpq-dev
  libmicrohttpd-dev libcpp-httplib-dev libssl-dev nlohmann-json3-dev libsodium-dev
  chromium chromium-driver python3-selenium python3-prometheus-client
  lintian man-db dpkg-dev file
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q "${missing[@]}"
fi
