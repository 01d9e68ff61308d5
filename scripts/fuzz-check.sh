#!/usr/bin/env bash
# The test command's fuzzing, the same answer every time for the same tree: each target of the
# sanitizer build reads every input of its seed corpus once, then fuzzes from that corpus with a
# fixed seed for a fixed number of runs. Fails on the first finding and leaves the input in
# build-san/fuzz-findings.
#   scripts/fuzz-check.sh [target ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/fuzz-common.sh"
targets=("$@")
((${#targets[@]})) || targets=("${all_targets[@]}")
# Enough runs to go well past the seeds on every target, about half a minute each here.
runs=${ZOZE_FUZZ_RUNS:-20000}
# Without address randomisation a fixed seed takes the same road every time: addresses feed
# hashes, and so coverage, and so the next mutation.
same_addresses=(setarch "$(uname -m)" -R)
"${same_addresses[@]}" true 2>/dev/null || same_addresses=()
# Comparison tracing feeds operands back into the mutations, and some operands are heap
# addresses, which differ from run to run; the open-ended runs by hand keep it.
fixed_road=(-use_cmp=0)

for target in "${targets[@]}"; do
  program="$build/tests/fuzz/$target"
  log="$findings/$target.log"
  inputs=("$corpora/$target"/*)
  rm -f "$findings/$target-"*
  echo "== $target: ${#inputs[@]} corpus inputs, then $runs runs from seed 1"
  "$program" "${common_options[@]}" -artifact_prefix="$findings/$target-" "${inputs[@]}" >"$log" 2>&1 ||
    report_finding "$target" "$log"
  work=$(mktemp -d /tmp/zoze-fuzz.XXXXXX)
  cp -r "$corpora/$target/." "$work/"
  "${same_addresses[@]}" "$program" "${common_options[@]}" "${fixed_road[@]}" -seed=1 -runs="$runs" -artifact_prefix="$findings/$target-" "$work" \
    >"$log" 2>&1 || {
    rm -rf "$work"
    report_finding "$target" "$log"
  }
  rm -rf "$work"
  grep -E '^stat::number_of_executed_units' "$log" || true
done
