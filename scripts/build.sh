#!/usr/bin/env bash
# Configures and builds into build/ (warnings are errors): everything, or the targets named.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# ccache, where the machine has it, lets several checkouts of the tree share one compile cache.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$root")}"
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOZE_WERROR=ON "${launcher[@]}"
if (($#)); then
  cmake --build "$root/build" -j"$(nproc)" --target "$@"
else
  cmake --build "$root/build" -j"$(nproc)"
fi
