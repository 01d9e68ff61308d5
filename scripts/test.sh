#!/usr/bin/env bash
# Installs, builds, starts the servers the tests need and runs every test: the suite as built
# for the program, then the suite again under AddressSanitizer and UndefinedBehaviorSanitizer,
# then each fuzz target over its corpus and for a fixed-seed, fixed-count run. The same tree
# gives the same answer every time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
started=$SECONDS
stage() { echo "== [$(((SECONDS - started) / 60))m$(((SECONDS - started) % 60))s] $*"; }

stage "installing packages"
bash "$root/scripts/setup.sh"
stage "checking the format (clang-format)"
find "$root/src" "$root/tests" "$root/tools" "$root/bench" \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 clang-format --dry-run -Werror
stage "building (build/)"
bash "$root/scripts/build.sh"

eval "$(bash "$root/scripts/pg.sh" start)"
eval "$(bash "$root/scripts/cups.sh" start)"
trap 'bash "$root/scripts/pg.sh" stop "$ZOZE_TEST_PGDIR"; bash "$root/scripts/cups.sh" stop "$ZOZE_TEST_CUPSDIR"' EXIT

stage "running the suite (build/)"
(cd "$root/build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2)

stage "packaging the build, then installing and starting the package in a temporary root"
bash "$root/scripts/package-check.sh" "$root/build"

stage "building under the sanitizers (build-san/)"
bash "$root/scripts/build-san.sh"
stage "running the suite under the sanitizers (build-san/)"
(cd "$root/build-san" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2)

stage "fuzzing: corpus and fixed-seed runs"
bash "$root/scripts/fuzz-check.sh"
stage "done"
