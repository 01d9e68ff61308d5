#!/usr/bin/env bash
# Installs, builds, makes a demo program folder with its own settings and starts the program.
#   bash scripts/demo.sh          in-store mode on an embedded demo store database, with a local
#                                 FTP server on 127.0.0.1 in head office's place
#   bash scripts/demo.sh remote   remote mode against a simulated head office on 127.0.0.1
# Without a display it runs on a virtual one and saves a screenshot of the main window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=${1:-store}
case "$mode" in
store | remote) ;;
*)
  echo "usage: bash scripts/demo.sh [remote]" >&2
  exit 2
  ;;
esac
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" ZOZE zoze_demo_seed zoze_hostsim

demo="$root/demo"
program="$demo/program"
rm -rf "$demo/config"
mkdir -p "$program" "$demo/config"
cp "$root/build/src/ZOZE" "$program/ZOZE"
rm -f "$demo/store.db"
# The seed's five weeks of sales let the suggested quantities (建議量) work from the start.
"$root/build/tools/zoze_demo_seed" "$demo/store.db"
export XDG_CONFIG_HOME="$demo/config"
mkdir -p "$XDG_CONFIG_HOME/store-system"

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Starts a simulated host on a free loopback port and sets the variable named first to that port.
# Runs in this shell, not in $(…), so that the clean-up knows the host's process.
start_host() {
  local port_variable=$1 log=$2
  shift 2
  "$root/build/tools/zoze_hostsim" "$@" >"$log" 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do
    if grep -q '^listening ' "$log"; then
      printf -v "$port_variable" '%s' "$(sed -n 's/^listening //p' "$log")"
      return
    fi
    sleep 0.1
  done
  echo "the simulated host did not start: $(cat "$log")" >&2
  exit 1
}

if [ "$mode" = remote ]; then
  # Head office hands out the demo bakery's products and keeps the orders it receives; the
  # store-system server answers queries on the demo store database.
  mkdir -p "$demo/headoffice"
  "$root/build/tools/zoze_hostsim" --make-catalogue "$demo/headoffice/catalogue.txt"
  rm -f "$program/MenuItem.txt"
  start_host jvx_port "$demo/headoffice/jvx.log" --profile 0 --catalogue "$demo/headoffice/catalogue.txt" \
    --orders "$demo/headoffice/orders"
  start_host ru35_port "$demo/headoffice/ru35.log" --profile 1 --sqlite "$demo/store.db"
  cat >"$XDG_CONFIG_HOME/store-system/RU35.ini" <<INI
[ZOZE]
StoreID=A01
BatchCount=3
JVXHostIP=127.0.0.1
JVXHostPort=$jvx_port
RU35HostIP=127.0.0.1
RU35HostPort=$ru35_port
INI
  echo "Simulated head office on 127.0.0.1:$jvx_port (orders in $demo/headoffice/orders)," \
    "store-system server on 127.0.0.1:$ru35_port."
  echo "The program opens on an empty order (找不到當日訂單): press 下載產品 first to download the" \
    "products, then type quantities; 確認寫入 saves and offers to send."
else
  # The store system's settings that point this program at the demo store.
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
  ZOZE_FTP_PASSWORD=$ftp_password /usr/bin/python3 "$root/tools/ftpserver.py" --user demo --root "$demo/ftp" \
    >"$demo/ftp.log" 2>&1 &
  pids+=($!)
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

fi

if [ -n "${DISPLAY:-}" ]; then
  "$program/ZOZE"
  exit
fi

shot="$demo/zoze-main-window.png"
display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1600x1000x24 >/dev/null 2>&1 &
pids+=($!)
sleep 1
DISPLAY=$display "$program/ZOZE" &
zoze=$!
pids+=($zoze)
sleep 4
DISPLAY=$display import -window root "$shot"
echo "No display here: the program ran on a virtual display; its main window is in $shot"
