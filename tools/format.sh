#!/usr/bin/env bash
# Formats every C++ source and header in place with .clang-format (clang-format 14). Running it
# again changes nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/cxx_sources.sh | xargs -r -P "$(nproc)" -n 16 clang-format -i
