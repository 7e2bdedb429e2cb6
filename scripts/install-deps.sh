#!/usr/bin/env bash
# install-deps.sh
#
# Installs every Debian package the build, the tests, the benchmarks, the
# fuzz targets and the clang check of CI need (clang-14 with its libFuzzer and
# sanitizer runtimes and its Python bindings). Idempotent: when everything is
# present it prints nothing and returns at once.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config make
    clang-14 libclang-rt-14-dev python3-clang-14
    libpoco-dev libsqlite3-dev sqlite3 libcurl4-openssl-dev ca-certificates
    libhpdf-dev libzip-dev zlib1g-dev libexpat1-dev
    googletest libgtest-dev libgmock-dev
    poppler-utils qpdf libxml2-utils
    python3 perl xdg-utils
    chromium unzip gdal-bin
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq </dev/null
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null >/dev/null
