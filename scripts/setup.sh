#!/usr/bin/env bash
# Installs the Debian packages the program, its tests and its demo need.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
packages=(
  cmake ninja-build g++ clang-format libgtest-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev libqt6sql6-psql libqt6sql6-sqlite libqt6sql6-odbc libsqlite3-dev libpq-dev libmimalloc-dev
  iputils-ping libcurl4-openssl-dev postgresql odbc-postgresql unixodbc python3-pyftpdlib ccache
  clang libfuzzer-14-dev libclang-rt-14-dev cups printer-driver-cups-pdf
  fonts-arphic-uming fonts-arphic-ukai fonts-noto-cjk libqt6svg6 qt6-translations-l10n xvfb xauth poppler-utils xdotool imagemagick
  lintian desktop-file-utils appstream help2man
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
