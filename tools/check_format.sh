#!/usr/bin/env bash
# Fails, naming the places, when a C++ source or header differs from what tools/format.sh makes.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/cxx_sources.sh | xargs -r -P "$(nproc)" -n 16 clang-format --dry-run --Werror
