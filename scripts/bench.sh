#!/usr/bin/env bash
# Builds the benchmarks in Release (build-release/), starts a throwaway PostgreSQL server and runs
# every benchmark program, or only the benchmarks whose names match the filter (a regular
# expression, as --benchmark_filter takes it). Candidates and their floors run in the same
# program run; the table at the end gives each job of bench/goals.tsv that ran: candidate, floor
# (medians), their ratio and the goal. The programs' full output is in build-release/bench-results.
#   bash scripts/bench.sh [filter]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
filter=${1:-.}
build="$root/build-release"
bash "$root/scripts/setup.sh"
. "$root/scripts/ccache.sh"
mapfile -t programs < <(awk -F'\t' '!/^#/ && NF { print $1 }' "$root/bench/goals.tsv" | sort -u)
programs+=(bench_flexgrid bench_sendstatus)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZOZE_BENCH=ON "${launcher[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${programs[@]}"

eval "$(bash "$root/scripts/pg.sh" start)"
trap 'bash "$root/scripts/pg.sh" stop "$ZOZE_TEST_PGDIR"' EXIT

results="$build/bench-results"
rm -rf "$results"
mkdir -p "$results"
for program in "${programs[@]}"; do
  echo "== $program"
  QT_QPA_PLATFORM=offscreen "$build/bench/$program" --benchmark_filter="$filter" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_out="$results/$program.json" --benchmark_out_format=json
done
python3 "$root/tools/benchtable.py" "$root/bench/goals.tsv" "$results"
