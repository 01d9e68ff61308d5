#!/usr/bin/env bash
# Open-ended fuzzing by hand (after scripts/build-san.sh), before a stop or whenever there is
# time: runs each target for the given time from its seed corpus with a fresh random seed.
# What it learns goes back into the corpus: inputs that reach new code are merged into
# tests/fuzz/corpus/<target>, and an input that finds a fault is added there too, so that the
# test command (scripts/fuzz-check.sh) checks it on every run from then on. Commit the corpus.
#   scripts/fuzz.sh [seconds per target, default 300] [target ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/fuzz-common.sh"
seconds=${1:-300}
shift || true
targets=("$@")
((${#targets[@]})) || targets=("${all_targets[@]}")

for target in "${targets[@]}"; do
  program="$build/tests/fuzz/$target"
  log="$findings/$target.log"
  work=$(mktemp -d /tmp/zoze-fuzz.XXXXXX)
  cp -r "$corpora/$target/." "$work/"
  echo "== $target: ${seconds}s"
  rm -f "$findings/$target-"*
  failed=0
  "$program" "${common_options[@]}" -max_total_time="$seconds" -artifact_prefix="$findings/$target-" "$work" \
    >"$log" 2>&1 || failed=1
  # Only the inputs that add coverage, so that the corpus stays small enough to replay.
  "$program" "${common_options[@]}" -merge=1 "$corpora/$target" "$work" >"$findings/$target.merge.log" 2>&1 ||
    echo "merging into the corpus failed: see $findings/$target.merge.log" >&2
  rm -rf "$work"
  if ((failed)); then
    for artifact in "$findings/$target-"*; do
      [ -f "$artifact" ] && cp "$artifact" "$corpora/$target/finding-$(sha1sum "$artifact" | cut -c1-16)"
    done
    report_finding "$target" "$log"
  fi
  grep -E '^stat::number_of_executed_units' "$log" || true
done
