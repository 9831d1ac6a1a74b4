#!/usr/bin/env bash
# Runs the whole test suite: the page's type check and unit tests, CTest in the release build and
# the sanitizer build, the page's browser tests, then every fuzz target for a short while.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)
(cd frontend && npx tsc --noEmit -p . && npx vitest run)
for build in build build-san; do
  cmake --build "$build" -j "$jobs"
  (cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 600)
done
# The page in Chromium against the release build's test host.
(cd frontend && TALLOWBOX_BUILD="$PWD/../build" node --test --test-concurrency=2 e2e/)
cmake --build build-fuzz --target fuzzers -j "$jobs"
fuzz/run_all.sh build-fuzz
