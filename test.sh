#!/usr/bin/env bash
# Runs the whole test suite: the C++ format check, clang-tidy over src/, the page's unit tests and
# linters, CTest in the release build and the sanitizer build, the page's browser tests, then every
# fuzz target for a short while. Every test runs in the release build; the sanitizer build leaves
# out the kill -9 crash test, whose forked savers it would only slow down (the display test is not
# built there).
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)
# The C++ sources as .clang-format lays them out (tools/format.sh applies it).
tools/check_format.sh
# The build type-checks the page before Vite bundles it.
cmake --build build -j "$jobs"
# clang-tidy with .clang-tidy's checks, from the release tree's compile commands.
tools/tidy.sh build
# After the build: the page's unit tests compare its command table with the test host's. Its
# linters: Biome, then knip (exports that nothing imports).
(cd frontend && npm test --silent && npm run --silent lint)
(cd build && ctest --output-on-failure -j "$jobs" --timeout 600)
# The page in Chromium against the release build's test host.
(cd frontend && TALLOWBOX_BUILD="$PWD/../build" npm run --silent e2e)
cmake --build build-san -j "$jobs"
(cd build-san && ctest --output-on-failure -j "$jobs" --timeout 600 -E '^StateFileCrash\.')
fuzz/run_all.sh build-san
