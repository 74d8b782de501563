#!/usr/bin/env bash
# Takes a picture of the window under Wine on a virtual X display, mid-
# transfer: the driver presses Send, a receiver fetches half of the file
# and pauses while the picture is taken.
#   take_screenshot.sh BUILD_DIR OUTPUT.png
# Needs Xvfb and ImageMagick's import; uses a Wine prefix of its own with the
# Chinese faces of the window mapped onto AR PL UMing.
set -euo pipefail
build=$(realpath "$1") output=$(realpath -m "$2")
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all DISPLAY=:97
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=;mshtml="
Xvfb "$DISPLAY" -screen 0 1024x768x24 >/dev/null 2>&1 &
xvfb=$!
trap 'wineserver -k 2>/dev/null || true; kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT

wineboot --init >/dev/null 2>&1
wineserver -w
# Debian's Wine never opens the folder fonts-wine fills (strace shows no
# access to /usr/share/wine/fonts), so the caption buttons' glyphs (Marlett)
# go into the prefix's Fonts folder. Only Marlett: Wine's Tahoma has no Chinese, and
# without it the captions fall back to a face that has.
cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
iconv -f utf-8 -t utf-16 >"$work/fonts.reg" <<'REG'
REGEDIT4

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]
"宋体"="AR PL UMing CN"
"新細明體"="AR PL UMing TW"

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink]
"Tahoma"=hex(7):75,00,6d,00,69,00,6e,00,67,00,2e,00,74,00,74,00,63,00,2c,00,41,00,52,00,20,00,50,00,4c,00,20,00,55,00,4d,00,69,00,6e,00,67,00,20,00,43,00,4e,00,00,00,00,00
REG
wine regedit /S "$work/fonts.reg"

mkdir -p "$work/傳送"
head -c 1000000 /dev/urandom >"$work/傳送/報告.bin"
windows_path="Z:$(printf '%s' "$work/傳送/報告.bin" | tr / '\\')"
wine explorer /desktop=shot,800x600 "$build/tests/win32/window_send_driver.exe" \
  "$windows_path" >"$work/port" 2>/dev/null &
for _ in $(seq 300); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(tr -d '\r\n' <"$work/port")
python3 "$here/receive.py" "$port" "$work/received.bin" --pause-after 500000 --pause 6 &
receiver=$!
sleep 3
import -window root "$work/screen.png"
wait "$receiver"
# The window's frame, at its place on the screen.
convert "$work/screen.png" -crop 444x168+236+311 +repage "$output"
cmp "$work/傳送/報告.bin" "$work/received.bin"
echo "take_screenshot: $output"
