#!/usr/bin/env bash
# Installs, builds, makes a demo program folder with its own settings and an embedded demo
# store database, starts a local FTP server on loopback in head office's place, and starts the
# program on it in in-store mode. Without a display it runs on a virtual one and saves a
# screenshot of the main window.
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

# Head office's FTP server, on loopback only: sent purchase-order files land in ftp/SendDir;
# the program writes them in DAT first and moves the sent ones to LOG.
mkdir -p "$demo/ftp/SendDir" "$demo/DAT" "$demo/LOG"
ftp_password="demo-$RANDOM$RANDOM"
/usr/bin/python3 -m pyftpdlib -i 127.0.0.1 -p 0 -u demo -P "$ftp_password" -d "$demo/ftp" -w \
  >"$demo/ftp.log" 2>&1 &
ftp=$!
pids=("$ftp")
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT
ftp_port=
for _ in $(seq 50); do
  ftp_port=$(grep -oP 'starting FTP server on 127\.0\.0\.1:\K[0-9]+' "$demo/ftp.log" || true)
  [ -n "$ftp_port" ] && break
  sleep 0.2
done
[ -n "$ftp_port" ] || { echo "the demo FTP server did not start: see $demo/ftp.log" >&2; exit 1; }
cat >"$XDG_CONFIG_HOME/store-system/ZNSENDJVX.ini" <<INI
[FTP]
FtpHostIP=127.0.0.1
FtpPort=$ftp_port
FtpUserName=demo
FtpPassword=$ftp_password
SendDir=SendDir
INI

if [ -n "${DISPLAY:-}" ]; then
  "$program/ZOZE"
  exit
fi

shot="$demo/zoze-main-window.png"
display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1600x1000x24 >/dev/null 2>&1 &
pids+=("$!")
sleep 1
DISPLAY=$display "$program/ZOZE" &
zoze=$!
sleep 4
DISPLAY=$display import -window root "$shot"
kill $zoze 2>/dev/null || true
echo "No display here: the program ran on a virtual display; its main window is in $shot"
