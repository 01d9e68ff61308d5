#!/usr/bin/env bash
# Builds a Release tree in build-release/ and writes the Debian package
# dist/zureze_<version>_amd64.deb (CPack, from the install() rules).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/ccache.sh"
build="$root/build-release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DZOZE_WERROR=ON -DZOZE_BENCH=OFF "${launcher[@]}"
cmake --build "$build" -j"$(nproc)" --target ZOZE zoze-setpassword zoze-demo-store zoze_package_docs
mkdir -p "$root/dist"
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
(cd "$build" && cpack -G DEB -B "$staging" >"$staging/cpack.log") || { cat "$staging/cpack.log" >&2; exit 1; }
for deb in "$staging"/*.deb; do
  mv "$deb" "$root/dist/"
  echo "$root/dist/$(basename "$deb")"
done
