# Sourced by the fuzz scripts: the libFuzzer targets of the sanitizer build (build-san/), their
# seed corpora (tests/fuzz/corpus/<target>) and the options every run shares.
build="$root/build-san"
corpora="$root/tests/fuzz/corpus"
findings="$build/fuzz-findings"
all_targets=(fuzz_commatext fuzz_connstring fuzz_hostreply fuzz_settings fuzz_menuitem fuzz_orderfile)
common_options=(-max_len=8192 -timeout=20 -rss_limit_mb=4096 -print_final_stats=1)
export LSAN_OPTIONS="suppressions=$root/tests/fuzz/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen
# Qt seeds its hashes at random per process; a fixed seed makes a fixed-seed run follow the same road.
export QT_HASH_SEED=0
mkdir -p "$findings"

# Shows the end of a failed run's log and fails.
report_finding() {
  local target=$1 log=$2
  tail -n 60 "$log"
  echo "fuzz target $target found a fault (input in $findings)" >&2
  exit 1
}
