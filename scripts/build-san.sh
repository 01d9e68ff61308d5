#!/usr/bin/env bash
# Builds into build-san/ with clang: every target under AddressSanitizer and
# UndefinedBehaviorSanitizer (a finding ends the program), and the fuzz targets: everything, or
# the targets named.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/ccache.sh"
cmake -S "$root" -B "$root/build-san" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DZOZE_WERROR=ON -DZOZE_SANITIZE=ON -DZOZE_FUZZ=ON -DZOZE_BENCH=OFF \
  "${launcher[@]}"
if (($#)); then
  cmake --build "$root/build-san" -j"$(nproc)" --target "$@"
else
  cmake --build "$root/build-san" -j"$(nproc)"
fi
