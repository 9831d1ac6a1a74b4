#!/usr/bin/env bash
# Runs every built fuzz target for a fixed number of inputs from a fixed seed, so a CI run is
# repeatable, starting from a fresh corpus plus the seeds in fuzz/corpus/<target>/ when present.
# A crash fails the run. Longer exploratory runs: FUZZ_SECONDS=600 FUZZ_RUNS=-1 FUZZ_SEED=0.
set -euo pipefail
build=${1:-build-san}
seconds=${FUZZ_SECONDS:-120}
runs=${FUZZ_RUNS:-100000}
seed=${FUZZ_SEED:-1}
here=$(cd "$(dirname "$0")" && pwd)
for target in "$build"/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  work=$(mktemp -d)
  seeds=()
  [ -d "$here/corpus/$name" ] && seeds+=("$here/corpus/$name")
  echo "fuzzing $name: $runs inputs from seed $seed"
  "$target" -seed="$seed" -runs="$runs" -max_total_time="$seconds" -rss_limit_mb=2048 -artifact_prefix="$work/" "$work" "${seeds[@]}" \
    >"$work/log" 2>&1 || { tail -40 "$work/log"; exit 1; }
  rm -rf "$work"
done
