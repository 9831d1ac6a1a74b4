#!/usr/bin/env bash
# Builds a ThreadSanitizer tree (build-tsan: clang, -O1 with line tables, through ccache when it is
# there) and runs the CTest suite in it. Every process writes its reports to build-tsan/tsan-reports,
# children of the tests too, so a report fails the run even where a test does not look at the exit
# status of what it started. Not part of test.sh: it would double the time of a CI run.
# JOBS sets the parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
CC=clang CXX=clang++ cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only" \
  -DTALLOWBOX_WERROR=ON -DTALLOWBOX_TSAN=ON -DTALLOWBOX_BENCH=OFF -DTALLOWBOX_SHELL=OFF "${launcher[@]}"
cmake --build build-tsan -j "$jobs"

reports="$PWD/build-tsan/tsan-reports"
rm -rf "$reports"
mkdir -p "$reports"
export TSAN_OPTIONS="suppressions=$PWD/tools/tsan.supp log_path=$reports/report second_deadlock_stack=1"
status=0
# The kill -9 crash test is left out, as in the sanitizer tree: its forked savers would only be slow.
(cd build-tsan && ctest --output-on-failure -j "$jobs" --timeout 900 -E '^StateFileCrash\.') || status=$?
if compgen -G "$reports/report*" >/dev/null; then
  cat "$reports"/report*
  echo "ThreadSanitizer reported the above (also in $reports)" >&2
  exit 1
fi
exit "$status"
