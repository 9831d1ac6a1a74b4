#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a short while (default 30 s).
# A crash, leak or sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLOWBOX_FUZZ=ON >/dev/null
for source in fuzz/*_fuzz.cpp; do
  name="$(basename "$source" .cpp)"
  cmake --build build-fuzz -j "$(nproc)" --target "$name"
  corpus="build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  "build-fuzz/fuzz/$name" -max_total_time="$seconds" -max_len=8192 "$corpus" 2>&1 | tail -n 2
done
