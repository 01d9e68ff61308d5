#!/usr/bin/env bash
# Packages an already built tree (no compile), checks the package with lintian (hardening tags
# included: they are lintian's informational ones, so they are asked for by name), that every
# command has its manual page and the sample settings are there, the desktop
# entry and the AppStream metadata with their validators, unpacks it into a temporary root and
# starts the unpacked program offscreen on a demo store: it must answer --version and come up
# in in-store mode.
# Usage: bash scripts/package-check.sh <build-dir>
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: bash scripts/package-check.sh <build-dir>" >&2; exit 2; }
build=$(cd "$1" && pwd)
app_id=org.zureze.ZOZE
work=$(mktemp -d)
zoze_pid=
cleanup() {
  [ -n "$zoze_pid" ] && kill "$zoze_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The changelog is gzipped by the build's ALL target; packaging must not compile anything.
for built in "$build/src/ZOZE" "$build/src/zoze-setpassword" "$build/package/changelog.gz" \
  "$build/tools/zoze_demo_seed" "$build/tools/zoze-demo-store" "$build/package/man/ZOZE.1.gz"; do
  [ -e "$built" ] || { echo "package-check: $built is not built" >&2; exit 1; }
done
(cd "$build" && cpack -G DEB -B "$work/cpack" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; exit 1; }
deb=$(ls "$work"/cpack/zureze_*_amd64.deb)
echo "package-check: $(basename "$deb")"

echo "package-check: lintian"
lintian --fail-on error,warning --display-info "$deb" | tee "$work/lintian.log"
if grep -E '^[EWI]: zureze: hardening-' "$work/lintian.log"; then
  echo "package-check: the programs are not built with the hardening flags" >&2
  exit 1
fi

root_dir="$work/root"
dpkg-deb -x "$deb" "$root_dir"
echo "package-check: desktop-file-validate"
desktop-file-validate "$root_dir/usr/share/applications/$app_id.desktop"
echo "package-check: appstreamcli validate"
appstreamcli validate --no-net --explain "$root_dir/usr/share/metainfo/$app_id.metainfo.xml"
[ -s "$root_dir/usr/share/icons/hicolor/scalable/apps/$app_id.svg" ]

for command in "$root_dir"/usr/bin/*; do
  [ -s "$root_dir/usr/share/man/man1/$(basename "$command").1.gz" ] || {
    echo "package-check: $(basename "$command") has no manual page" >&2
    exit 1
  }
done
for sample in SYS WQ_KIT RU35 ZNSENDJVX VE3; do
  [ -s "$root_dir/usr/share/doc/zureze/examples/$sample.ini" ]
done
[ -d "$root_dir/var/lib/zureze/store/program/LOG" ] && [ -d "$root_dir/var/lib/zureze/FTPDIR/StoreDD" ]

zoze="$root_dir/usr/bin/ZOZE"
version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$zoze" --version)
echo "package-check: $version"
[[ "$version" == "ZOZE (zureze) "* ]]
"$zoze" --help | grep -q ZOZE_HOME

# A demo store on the embedded database, without its PO_H table: in-store start-up makes it,
# which shows that the unpacked program ran with its SQL driver and reached the store.
"$build/tools/zoze_demo_seed" "$work/store.db" >/dev/null
/usr/bin/python3 -c 'import sqlite3, sys; c = sqlite3.connect(sys.argv[1]); c.execute("DROP TABLE IF EXISTS PO_H"); c.commit()' \
  "$work/store.db"
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME/store-system"
printf '[WQ]\nAPID=ZOZE\n' >"$XDG_CONFIG_HOME/store-system/SYS.ini"
printf '[ADOCntStr]\nZOZE="Provider=SQLite;Data Source=%s"\n' "$work/store.db" \
  >"$XDG_CONFIG_HOME/store-system/WQ_KIT.ini"
home="$work/store/program"
ZOZE_HOME="$home" XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=offscreen "$zoze" >"$work/zoze.log" 2>&1 &
zoze_pid=$!
came_up=
for _ in $(seq 100); do
  if ! kill -0 "$zoze_pid" 2>/dev/null; then break; fi
  if /usr/bin/python3 -c 'import sqlite3, sys; c = sqlite3.connect(sys.argv[1]); c.execute("SELECT 1 FROM PO_H")' \
    "$work/store.db" 2>/dev/null; then
    came_up=yes
    break
  fi
  sleep 0.2
done
sleep 1
if [ -z "$came_up" ] || ! kill -0 "$zoze_pid" 2>/dev/null; then
  echo "package-check: the unpacked program did not come up on the demo store" >&2
  cat "$work/zoze.log" >&2
  [ -f "$home/LOG/ZOZE.ERR" ] && iconv -f BIG5-HKSCS -t UTF-8 "$home/LOG/ZOZE.ERR" >&2
  exit 1
fi
[ -d "$home/LOG" ] && [ -d "$work/store/DAT" ]
if [ -s "$home/LOG/ZOZE.ERR" ]; then
  echo "package-check: the program logged errors:" >&2
  iconv -f BIG5-HKSCS -t UTF-8 "$home/LOG/ZOZE.ERR" >&2 || cat "$home/LOG/ZOZE.ERR" >&2
  exit 1
fi
echo "package-check: the unpacked program came up in-store on the demo store; the package is fine"
