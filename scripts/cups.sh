#!/usr/bin/env bash
# Starts a private CUPS daemon in a temporary folder (its own configuration, socket, spool and
# backends; never the machine's printers) with one queue "CPrinter" that keeps every job's PDF
# as a file, and prints the environment the tests read (`eval "$(scripts/cups.sh start)"`).
# `scripts/cups.sh stop <folder>` stops it and removes the folder.
#
# The cups-pdf backend reads its settings from /etc/cups only, so the queue uses a small
# backend of ours instead: Qt hands CUPS a PDF, and the queue passes it on unchanged.
# CPrinter is the store's receipt printer: its PPD offers one paper, an 80 mm roll cut at
# 297 mm with 4 mm on each side that the head cannot reach, a size no standard names.
set -euo pipefail

case "${1:-start}" in
start)
  dir=$(mktemp -d /tmp/zoze-cups.XXXXXX)
  chmod 755 "$dir"
  mkdir -p "$dir/etc/ppd" "$dir/spool/tmp" "$dir/cache" "$dir/state" "$dir/log" "$dir/bin/backend" "$dir/out"
  for part in cgi-bin daemon driver filter monitor notifier; do
    ln -s "/usr/lib/cups/$part" "$dir/bin/$part"
  done
  cat >"$dir/bin/backend/zoze-pdf" <<'SH'
#!/bin/sh
# zoze-pdf:<folder> — writes each job's document to <folder>/<job>.pdf.
if [ $# -eq 0 ]; then
  echo 'file zoze-pdf "Unknown" "PDF file"'
  exit 0
fi
umask 022
out=${DEVICE_URI#zoze-pdf:}
if [ -n "$6" ]; then cat "$6"; else cat; fi >"$out/$1.part" && mv "$out/$1.part" "$out/$1.pdf"
SH
  chmod 755 "$dir/bin/backend/zoze-pdf"
  cat >"$dir/receipt.ppd" <<'PPD'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "ZOZERCPT.PPD"
*Manufacturer: "zureze"
*Product: "(Receipt Roll 80)"
*ModelName: "zureze Receipt Roll 80"
*ShortNickName: "zureze Receipt Roll 80"
*NickName: "zureze Receipt Roll 80"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter: "application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: RP80x297
*PageSize RP80x297/Roll Paper 80 x 297 mm: "<</PageSize[226.77 841.89]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: RP80x297
*PageRegion RP80x297/Roll Paper 80 x 297 mm: "<</PageSize[226.77 841.89]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: RP80x297
*ImageableArea RP80x297/Roll Paper 80 x 297 mm: "11.34 0 215.43 841.89"
*DefaultPaperDimension: RP80x297
*PaperDimension RP80x297/Roll Paper 80 x 297 mm: "226.77 841.89"
PPD
  chown lp "$dir/out" "$dir/spool" "$dir/spool/tmp"
  cat >"$dir/etc/cupsd.conf" <<CONF
Listen $dir/cups.sock
LogLevel info
WebInterface No
Browsing No
<Location />
  Order allow,deny
  Allow all
</Location>
CONF
  cat >"$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
ServerBin $dir/bin
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
User lp
Group lp
SystemGroup root
CONF
  /usr/sbin/cupsd -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" -f >"$dir/log/cupsd.out" 2>&1 &
  echo $! >"$dir/cupsd.pid"
  for _ in $(seq 50); do
    [ -S "$dir/cups.sock" ] && break
    sleep 0.1
  done
  CUPS_SERVER="$dir/cups.sock" lpadmin -p CPrinter -E -v "zoze-pdf:$dir/out" -P "$dir/receipt.ppd" >/dev/null 2>&1
  echo "export ZOZE_TEST_CUPSDIR='$dir'"
  echo "export CUPS_SERVER='$dir/cups.sock'"
  echo "export ZOZE_TEST_PRINTOUT='$dir/out'"
  ;;
stop)
  dir=${2:?folder}
  if [ -f "$dir/cupsd.pid" ]; then
    pid=$(cat "$dir/cupsd.pid")
    kill "$pid" 2>/dev/null || true
    # cupsd writes its state on the way out; remove the folder after that.
    for _ in $(seq 50); do
      [ -d "/proc/$pid" ] && [ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" != Z ] || break
      sleep 0.1
    done
  fi
  rm -rf "$dir"
  ;;
esac
