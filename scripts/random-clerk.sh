#!/usr/bin/env bash
# The random clerk by hand, open-ended: plays the order page of the real program with fresh
# seeds for [seconds] (default 600), each kind of store in turn, and for a run that breaks the
# truth of the order prints its seed and the shortest sequence of clerk steps found that still
# breaks it. The test command plays the fixed seeds only.
# ZOZE_RANDOM_CLERK_STEPS sets the steps of a run (default 200).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
steps=${ZOZE_RANDOM_CLERK_STEPS:-200}

bash "$root/scripts/build.sh" tst_randomclerk >/dev/null
pg_dir=""
if [[ -z "${ZOZE_TEST_PGHOST:-}" ]]; then
  eval "$(bash "$root/scripts/pg.sh" start)"
  pg_dir=$ZOZE_TEST_PGDIR
fi
stop_pg() { if [[ -n $pg_dir ]]; then bash "$root/scripts/pg.sh" stop "$pg_dir"; fi; }
trap stop_pg EXIT

end=$((SECONDS + seconds))
runs=0
found=0
played=0
while ((SECONDS < end)); do
  for store in remote SQLite PostgreSQL; do
    ((SECONDS < end)) || break
    seed=$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')
    runs=$((runs + 1))
    if output=$(ZOZE_RANDOM_CLERK_SEED=$seed ZOZE_RANDOM_CLERK_STEPS=$steps ZOZE_RANDOM_CLERK_SHRINK=1 \
      QT_QPA_PLATFORM=offscreen "$root/build/tests/tst_randomclerk" "walk:$store" 2>&1); then
      echo "$store, seed $seed: $steps steps, the order held"
      played=$((played + steps))
    else
      found=$((found + 1))
      broken_at=$(sed -n 's/.*broken after step \([0-9]*\) of the run.*/\1/p' <<<"$output" | head -n 1)
      played=$((played + ${broken_at:-0}))
      echo "$store, seed $seed: broken"
      # The failure message: from Qt Test's FAIL line up to its location line.
      sed -n '/^FAIL!/,/^   Loc:/p' <<<"$output"
    fi
  done
done
echo "$runs runs, $played steps, $found broke the truth of the order"
((found == 0))
