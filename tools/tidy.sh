#!/usr/bin/env bash
# Runs clang-tidy 14 with .clang-tidy's checks over src/, in parallel, from a build tree's
# compile_commands.json (default: build, the release tree); fails on any finding. Where the build
# compiles a folder as one unit, that unit is checked, and its sources with it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
top=$(pwd -P)
run-clang-tidy-14 -p "$build" -j "$(nproc)" -quiet "^($top/src/|$build/CMakeFiles/[^/]+/Unity/unity_src_)"
