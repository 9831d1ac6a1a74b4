#!/usr/bin/env bash
# Runs every built fuzz target for a fixed number of inputs from a fixed seed, so a CI run is
# repeatable, starting from a fresh corpus plus the seeds in fuzz/corpus/<target>/ when present,
# with the tokens of fuzz/<target>.dict when present.
# Targets run side by side, one per core (FUZZ_JOBS). A crash fails the run.
# Longer exploratory runs: FUZZ_SECONDS=600 FUZZ_RUNS=-1 FUZZ_SEED=0.
set -euo pipefail
build=${1:-build-san}
# A stop for a target that runs away; the inputs are the budget.
seconds=${FUZZ_SECONDS:-900}
runs=${FUZZ_RUNS:-100000}
seed=${FUZZ_SEED:-1}
jobs=${FUZZ_JOBS:-$(nproc)}
here=$(cd "$(dirname "$0")" && pwd)

# The zip extraction writes every input out as files and reads them back, ten to a hundred times
# slower than the other targets: it runs half the inputs, about two minutes' work, and starts first
# so that the others fill the other cores meanwhile.
slow_targets=(zip_extract_fuzz)
slow_runs=$((runs < 0 ? runs : runs / 2))

fuzz_one() {
  local target=$1 inputs=$2 name work
  name=$(basename "$target")
  work=$(mktemp -d)
  local seeds=()
  [ -d "$here/corpus/$name" ] && seeds+=("$here/corpus/$name")
  local dict=()
  [ -f "$here/$name.dict" ] && dict+=("-dict=$here/$name.dict")
  echo "fuzzing $name: $inputs inputs from seed $seed"
  if ! "$target" -seed="$seed" -runs="$inputs" -max_total_time="$seconds" -rss_limit_mb=2048 -artifact_prefix="$work/" \
      "${dict[@]}" "$work" "${seeds[@]}" >"$work/log" 2>&1; then
    echo "FAILED: $name"
    tail -40 "$work/log"
    return 1
  fi
  rm -rf "$work"
}

failed=0
running=0
start() {
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
  fuzz_one "$@" &
  running=$((running + 1))
}
for name in "${slow_targets[@]}"; do
  [ -x "$build/fuzz/$name" ] && start "$build/fuzz/$name" "$slow_runs"
done
for target in "$build"/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  [[ " ${slow_targets[*]} " == *" $(basename "$target") "* ]] && continue
  start "$target" "$runs"
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"
