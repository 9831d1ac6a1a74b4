#!/usr/bin/env bash
# Runs every built fuzz target for a short, bounded time from a fresh corpus (plus the seeds in
# fuzz/corpus/<target>/ when present). A crash fails the run.
set -euo pipefail
build=${1:-build-fuzz}
seconds=${FUZZ_SECONDS:-20}
here=$(cd "$(dirname "$0")" && pwd)
for target in "$build"/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  work=$(mktemp -d)
  seeds=()
  [ -d "$here/corpus/$name" ] && seeds+=("$here/corpus/$name")
  echo "fuzzing $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -artifact_prefix="$work/" "$work" "${seeds[@]}" \
    >"$work/log" 2>&1 || { tail -40 "$work/log"; exit 1; }
  rm -rf "$work"
done
