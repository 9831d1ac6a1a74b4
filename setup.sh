#!/usr/bin/env bash
# Installs every package the project needs (Debian's, then the page's from its lock file) and builds
# it (release and sanitizer builds, the page inside them).
set -euo pipefail
cd "$(dirname "$0")"

packages=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev clang-format clang-tidy
  libgtest-dev libgmock-dev
  nlohmann-json3-dev libsimdjson-dev libspdlog-dev libfmt-dev
  libicu-dev libssl-dev libcurl4-openssl-dev libzip-dev zlib1g-dev libbrotli-dev
  libglib2.0-dev libgtk-3-dev libwebkit2gtk-4.1-dev
  libcpp-httplib-dev
  xvfb xauth unzip zip imagemagick mono-mcs exfatprogs exfat-fuse ntfs-3g
  nodejs chromium fonts-inter openssl
)

if [ "$(id -u)" = 0 ]; then sudo=""; else sudo="sudo"; fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The page's packages, exactly as locked (its linter, Biome, among them).
(cd frontend && npm ci --no-audit --no-fund)

jobs=$(nproc)
# Two trees, as CI builds on two cores. The release tree: GCC, optimised like a release, without
# debug information. The sanitizer tree: clang with the address and undefined-behaviour
# sanitizers, which also links the fuzz targets; -O1 and line tables keep it quick to build and
# run while its reports still name files and lines. The window is built in the release tree only.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" -DTALLOWBOX_WERROR=ON
cmake --build build -j "$jobs"
CC=clang CXX=clang++ cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only" \
  -DTALLOWBOX_WERROR=ON -DTALLOWBOX_SANITIZE=ON -DTALLOWBOX_FUZZ=ON -DTALLOWBOX_BENCH=OFF -DTALLOWBOX_SHELL=OFF
cmake --build build-san -j "$jobs"
