#!/usr/bin/env bash
# Installs, builds, makes a demo program folder with its own settings and an embedded demo
# store database, and starts the program on it in in-store mode. Without a display it runs on
# a virtual one and saves a screenshot of the main window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" ZOZE zoze_demo_seed

demo="$root/demo"
program="$demo/program"
mkdir -p "$program" "$demo/config"
cp "$root/build/src/ZOZE" "$program/ZOZE"
rm -f "$demo/store.db"
"$root/build/tools/zoze_demo_seed" "$demo/store.db"

# The store system's settings that point this program at the demo store.
export XDG_CONFIG_HOME="$demo/config"
mkdir -p "$XDG_CONFIG_HOME/store-system"
cat >"$XDG_CONFIG_HOME/store-system/SYS.ini" <<INI
[WQ]
APID=ZOZE
INI
cat >"$XDG_CONFIG_HOME/store-system/WQ_KIT.ini" <<INI
[ADOCntStr]
ZOZE="Provider=SQLite;Data Source=$demo/store.db"
INI

if [ -n "${DISPLAY:-}" ]; then
  exec "$program/ZOZE"
fi

shot="$demo/zoze-main-window.png"
display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1600x1000x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1
DISPLAY=$display "$program/ZOZE" &
zoze=$!
sleep 4
DISPLAY=$display import -window root "$shot"
kill $zoze 2>/dev/null || true
echo "No display here: the program ran on a virtual display; its main window is in $shot"
