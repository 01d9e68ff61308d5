#!/usr/bin/env bash
# Runs every libFuzzer target of a ZOZE_FUZZ build for a bounded time, from its seed corpus
# (tests/fuzz/corpus/<target>). Fails on the first finding and leaves the crashing input in
# build-san/fuzz-findings.
#   scripts/fuzz.sh [seconds per target, default 30] [target ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-san"
seconds=${1:-30}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(fuzz_commatext fuzz_connstring fuzz_hostreply fuzz_settings fuzz_menuitem fuzz_orderfile)

findings="$build/fuzz-findings"
export LSAN_OPTIONS="suppressions=$root/tests/fuzz/lsan.supp:print_suppressions=0"
mkdir -p "$findings"
for target in "${targets[@]}"; do
  work=$(mktemp -d /tmp/zoze-fuzz.XXXXXX)
  cp -r "$root/tests/fuzz/corpus/$target/." "$work/" 2>/dev/null || true
  echo "== $target: ${seconds}s"
  QT_QPA_PLATFORM=offscreen "$build/tests/fuzz/$target" -max_total_time="$seconds" -max_len=8192 \
    -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$findings/$target-" "$work" \
    >"$findings/$target.log" 2>&1 || {
    tail -n 60 "$findings/$target.log"
    rm -rf "$work"
    echo "fuzz target $target found a fault (input in $findings)" >&2
    exit 1
  }
  grep -E '^(stat::number_of_executed_units|#[0-9]+ +DONE)' "$findings/$target.log" || true
  rm -rf "$work"
done
