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

# Each run sees the same arguments and environment wherever the checkout lies and whoever calls
# it: the target, its corpus, a copy to fuzz from and its findings in a fresh folder, named by
# relative paths, and only the variables the target needs. The arguments and the environment
# sit at the top of the stack, so their length shifts every address below them, and with the
# addresses the road a fixed seed takes.
fixed_run() {
  (cd "$stage" && env -i PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen QT_HASH_SEED=0 \
    LSAN_OPTIONS=suppressions=lsan.supp:print_suppressions=0 "${same_addresses[@]}" ./target \
    "${common_options[@]}" -artifact_prefix=findings/ "$@")
}

# Copies a failed run's inputs to the findings folder and fails.
keep_findings() {
  local target=$1
  for artifact in "$stage/findings/"*; do
    [ -e "$artifact" ] && cp "$artifact" "$findings/$target-$(basename "$artifact")"
  done
  rm -rf "$stage"
  report_finding "$target" "$findings/$target.log"
}

for target in "${targets[@]}"; do
  log="$findings/$target.log"
  rm -f "$findings/$target-"*
  stage=$(mktemp -d /tmp/zoze-fuzz.XXXXXX)
  mkdir "$stage/findings" "$stage/corpus"
  cp "$build/tests/fuzz/$target" "$stage/target"
  cp "$root/tests/fuzz/lsan.supp" "$stage/lsan.supp"
  cp -r "$corpora/$target/." "$stage/corpus/"
  inputs=("$stage/corpus/"*)
  echo "== $target: ${#inputs[@]} corpus inputs, then $runs runs from seed 1"
  fixed_run "${inputs[@]#"$stage/"}" >"$log" 2>&1 || keep_findings "$target"
  fixed_run "${fixed_road[@]}" -seed=1 -runs="$runs" corpus >"$log" 2>&1 || keep_findings "$target"
  rm -rf "$stage"
  grep -E '^stat::number_of_executed_units' "$log" || true
done
