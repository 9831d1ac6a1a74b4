#!/usr/bin/env bash
# Runs clang-tidy 14 with .clang-tidy's checks over src/, in parallel, from a build tree's
# compile_commands.json (default: build, the release tree); fails on any finding. Where the build
# compiles a folder as one unit, that unit is checked, and its sources with it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
top=$(pwd -P)
# GCC's precompiled headers are unreadable to clang, and every source includes what it uses: the
# commands are checked without them.
commands=$(mktemp -d)
trap 'rm -rf "$commands"' EXIT
sed -E 's# -include [^ ]*/cmake_pch\.hxx##; s# -Winvalid-pch##' \
  "$build/compile_commands.json" >"$commands/compile_commands.json"
run-clang-tidy-14 -p "$commands" -j "$(nproc)" -quiet "^($top/src/|$build/CMakeFiles/[^/]+/Unity/unity_src_)"
