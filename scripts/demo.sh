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

# Each demo has its own folders, made afresh on every run: the program folder (with its order
# files and send records), the settings, the store database and what head office received.
demo="$root/demo/$mode"
program="$demo/program"
rm -rf "$demo"
mkdir -p "$program" "$demo/config/store-system"
cp "$root/build/src/ZOZE" "$program/ZOZE"
export XDG_CONFIG_HOME="$demo/config"

# The program ends first, then head office and the other services, then the virtual display:
# a display that goes before the program leaves the program complaining of a broken connection.
program_pid=
service_pids=()
display_pid=
stop() {
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
cleanup() {
  stop "$program_pid"
  for pid in "${service_pids[@]}"; do stop "$pid"; done
  stop "$display_pid"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Starts a simulated host on a free loopback port and sets the variable named first to that port.
# Runs in this shell, not in $(…), so that the clean-up knows the host's process.
start_host() {
  local port_variable=$1 log=$2
  shift 2
  "$root/build/tools/zoze_hostsim" "$@" >"$log" 2>&1 &
  service_pids+=($!)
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
  start_host jvx_port "$demo/headoffice/jvx.log" --profile 0 --catalogue "$demo/headoffice/catalogue.txt" \
    --orders "$demo/headoffice/orders"
  # The seed's five weeks of sales are what the store-system server answers queries from.
  "$root/build/tools/zoze_demo_seed" "$demo/store.db"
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
  echo "Simulated head office on 127.0.0.1:$jvx_port, store-system server on 127.0.0.1:$ru35_port."
  sed -n 's/^keeping /Head office keeps /p' "$demo/headoffice/jvx.log"
  echo "The program opens on an empty order (找不到當日訂單): press 下載產品 first to download the" \
    "products, then type quantities; 確認寫入 saves and offers to send."
else
  # Five weeks of sales (建議量 reads the four earlier same weekdays) and two earlier orders:
  # yesterday's, sent, for 複製訂單, and one not sent yet, which the program lists at start-up.
  "$root/build/tools/zoze_demo_seed" --earlier-orders "$program" "$demo/store.db"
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
  service_pids+=($!)
  ftp_port=
  for _ in $(seq 50); do
    ftp_port=$(grep -oP 'starting FTP server on 127\.0\.0\.1:\K[0-9]+' "$demo/ftp.log" || true)
    [ -n "$ftp_port" ] && break
    sleep 0.2
  done
  [ -n "$ftp_port" ] || { echo "the demo FTP server did not start: see $demo/ftp.log" >&2; exit 1; }
  echo "Head office's FTP server on 127.0.0.1:$ftp_port keeps the purchase-order files it receives in" \
    "$demo/ftp/SendDir (its log: $demo/ftp.log)."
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
  "$program/ZOZE" &
  program_pid=$!
  wait "$program_pid" || true
  program_pid=
  exit
fi

shot="$demo/zoze-main-window.png"
display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1600x1000x24 >/dev/null 2>&1 &
display_pid=$!
sleep 1
DISPLAY=$display "$program/ZOZE" >"$demo/zoze.log" 2>&1 &
program_pid=$!
sleep 4
DISPLAY=$display import -window root "$shot"
echo "No display here: the program ran on a virtual display; its main window is in $shot"
