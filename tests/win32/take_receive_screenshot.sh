#!/usr/bin/env bash
# Takes a picture of the receive window under Wine on a virtual X display:
# the driver presses Receive on a file the Linux filesend-serve offers.
#   take_receive_screenshot.sh WINDOWS_BUILD LINUX_BUILD OUTPUT.png [mid|done] [FILE_NAME]
# mid (the default): once part of the file has come, the sender is held
# still while the picture is taken, then the receive ends. done: the picture
# shows the window once the file is whole. Either way the bytes are compared.
# FILE_NAME: the offered file's name (報告.bin by default). Needs Xvfb and
# ImageMagick's import; uses a Wine prefix of its own (shot_desktop.sh).
set -euo pipefail
build=$(realpath "$1") linux_build=$(realpath "$2") output=$(realpath -m "$3")
stage=${4:-mid} name=${5:-報告.bin}
. "$(dirname "$(realpath "$0")")/shot_desktop.sh"
serve_pid=
cleanup() {
  [ -n "$serve_pid" ] && { kill -CONT "$serve_pid"; kill "$serve_pid"; } 2>/dev/null || true
  stop_shot_desktop
}
trap cleanup EXIT
start_shot_desktop :96

mkdir -p "$work/傳送" "$work/收到"
size=300000000
[ "$stage" = done ] && size=30000000
head -c "$size" /dev/urandom >"$work/傳送/$name"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
(cd "$work/傳送" && exec "$linux_build/tools/serve/filesend-serve" "$name" --port "$port") \
  >"$work/serve.log" 2>&1 </dev/null &
serve_pid=$!
for _ in $(seq 100); do grep -q "Serving on port" "$work/serve.log" 2>/dev/null && break; sleep 0.1; done
grep -q "Serving on port" "$work/serve.log" || { cat "$work/serve.log" >&2; exit 1; }

folder="Z:$(printf '%s' "$work/收到" | tr / '\\')"
[ "$stage" = done ] && export FILESEND_SHOT_HOLD_SECONDS=8
wine explorer /desktop=shot,1280x800 "$build/tests/win32/receive_window_driver.exe" \
  "127.0.0.1:$port" "$folder" >"$work/driver.log" 2>&1 &
driver=$!
if [ "$stage" = done ]; then
  for _ in $(seq 1200); do
    cmp -s "$work/傳送/$name" "$work/收到/$name" 2>/dev/null && break
    sleep 0.05
  done
  sleep 2
  import -window root "$work/screen.png"
else
  part="$work/收到/$name.part"
  for _ in $(seq 600); do
    [ "$(stat -c %s "$part" 2>/dev/null || echo 0)" -ge 120000000 ] && break
    sleep 0.05
  done
  kill -STOP "$serve_pid"
  sleep 2
  import -window root "$work/screen.png"
  kill -CONT "$serve_pid"
fi
wait "$driver" || { cat "$work/driver.log" >&2; exit 1; }
# The window's frame, at its place on the screen: beside the send window's.
[ -n "${SHOT_FULL_SCREEN:-}" ] && cp "$work/screen.png" "$SHOT_FULL_SCREEN"
convert "$work/screen.png" -crop 444x278+706+311 +repage "$output"
cmp "$work/傳送/$name" "$work/收到/$name"
echo "take_receive_screenshot: $output"
