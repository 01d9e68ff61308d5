#!/usr/bin/env bash
# Installs, builds, starts the servers the tests need and runs every test: the suite as built
# for the program, then the suite again under AddressSanitizer and UndefinedBehaviorSanitizer,
# then each fuzz target for a bounded time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"

eval "$(bash "$root/scripts/pg.sh" start)"
eval "$(bash "$root/scripts/cups.sh" start)"
trap 'bash "$root/scripts/pg.sh" stop "$ZOZE_TEST_PGDIR"; bash "$root/scripts/cups.sh" stop "$ZOZE_TEST_CUPSDIR"' EXIT

(cd "$root/build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2)

bash "$root/scripts/build-san.sh"
(cd "$root/build-san" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2)
bash "$root/scripts/fuzz.sh" 30
