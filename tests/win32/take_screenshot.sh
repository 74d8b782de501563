#!/usr/bin/env bash
# Takes a picture of the window under Wine on a virtual X display, mid-
# transfer: the driver presses Send, a receiver fetches half of the file
# and pauses while the picture is taken.
#   take_screenshot.sh BUILD_DIR OUTPUT.png
# Needs Xvfb and ImageMagick's import; uses a Wine prefix of its own
# (shot_desktop.sh).
set -euo pipefail
build=$(realpath "$1") output=$(realpath -m "$2")
here=$(dirname "$(realpath "$0")")
. "$here/shot_desktop.sh"
trap stop_shot_desktop EXIT
start_shot_desktop :97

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
