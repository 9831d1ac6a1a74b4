#!/usr/bin/env bash
# Runs the whole test suite: the C++ format check, clang-tidy over src/, the page's unit tests and
# linters, CTest in the release build and the sanitizer build, the page's browser tests, and every
# fuzz target for a fixed number of inputs. Every test runs in the release build; the sanitizer
# build leaves out the kill -9 crash test, whose forked savers it would only slow down, and the walks
# that kill changes at each step and then their settling at each step (the *KilledTwice suites), or
# fail each step on the FUSE drives (exFAT, NTFS): hundreds of runs of one change, each a forked child
# killed before the sanitizers could say anything, or a FUSE daemon's round trips that the sanitizers
# only slow down; the walks that fail each step on the test folder's drive keep those paths under the
# sanitizers (the display test is not built there).
#
# clang-tidy and the fuzz targets run beside the tests at the lowest priority (SCHED_IDLE): the
# tests spend much of their time waiting on children, sockets and the page's timers, and those two
# take the cores then without slowing a test. Their output follows the tests'.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)
# The C++ sources as .clang-format lays them out (tools/format.sh applies it).
tools/check_format.sh
# Both trees up to date before anything reads them (nothing to do right after setup.sh); the
# release build type-checks the page before Vite bundles it.
cmake --build build -j "$jobs"
cmake --build build-san -j "$jobs"

idle_log=$(mktemp)
# Its own process group, so that a failed test stops it whole.
set -m
# clang-tidy with .clang-tidy's checks, from the release tree's compile commands.
chrt --idle 0 bash -c 'tools/tidy.sh build && fuzz/run_all.sh build-san' >"$idle_log" 2>&1 &
idle_checks=$!
set +m
trap 'kill -- -"$idle_checks" 2>/dev/null || true; rm -f "$idle_log"' EXIT

# The page's unit tests compare its command table with the test host's. Its linters: Biome, then
# knip (exports that nothing imports).
(cd frontend && npm test --silent && npm run --silent lint)
# Two tests a core: most wait on forked children, FUSE daemons, the disk and sockets, and a core would
# stand idle with one (on two cores the release tests take 3 minutes so, 5 with one a core).
tests_at_once=$((2 * jobs))
(cd build && ctest --output-on-failure -j "$tests_at_once" --timeout 600)
# The page in Chromium against the release build's test host.
(cd frontend && TALLOWBOX_BUILD="$PWD/../build" npm run --silent e2e)
(cd build-san && ctest --output-on-failure -j "$tests_at_once" --timeout 600 \
  -E '^(StateFileCrash|[A-Za-z]*KilledTwice)\.|\.OnExfatAndNtfs')

idle_status=0
wait "$idle_checks" || idle_status=$?
cat "$idle_log"
exit "$idle_status"
