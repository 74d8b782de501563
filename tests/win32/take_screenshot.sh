#!/usr/bin/env bash
# Takes a picture of the window under Wine on a virtual X display: the driver
# presses Send, and a receiver fetches the file.
#   take_screenshot.sh BUILD_DIR OUTPUT.png [mid|done] [FILE_NAME]
# mid (the default): the receiver pauses after half of the file while the
# picture is taken. done: the picture shows the window once the receiver has
# ended. FILE_NAME: the served file's name (報告.bin by default). Needs Xvfb
# and ImageMagick's import; uses a Wine prefix of its own (shot_desktop.sh).
set -euo pipefail
build=$(realpath "$1") output=$(realpath -m "$2") stage=${3:-mid} name=${4:-報告.bin}
here=$(dirname "$(realpath "$0")")
. "$here/shot_desktop.sh"
trap stop_shot_desktop EXIT
start_shot_desktop :97

mkdir -p "$work/傳送"
head -c 1000000 /dev/urandom >"$work/傳送/$name"
windows_path="Z:$(printf '%s' "$work/傳送/$name" | tr / '\\')"
[ "$stage" = done ] && export FILESEND_SHOT_HOLD_SECONDS=8
wine explorer /desktop=shot,800x600 "$build/tests/win32/window_send_driver.exe" \
  "$windows_path" >"$work/port" 2>/dev/null &
for _ in $(seq 300); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(tr -d '\r\n' <"$work/port")
if [ "$stage" = done ]; then
  python3 "$here/receive.py" "$port" "$work/received.bin"
  sleep 2
  import -window root "$work/screen.png"
else
  python3 "$here/receive.py" "$port" "$work/received.bin" --pause-after 500000 --pause 8 \
    >"$work/receiver.out" &
  receiver=$!
  for _ in $(seq 300); do grep -q paused "$work/receiver.out" && break; sleep 0.1; done
  # The window's next refresh shows where the transfer stands.
  sleep 2
  import -window root "$work/screen.png"
  wait "$receiver"
fi
# The window's frame, at its place on the screen.
convert "$work/screen.png" -crop 444x168+236+311 +repage "$output"
cmp "$work/傳送/$name" "$work/received.bin"
echo "take_screenshot: $output"
