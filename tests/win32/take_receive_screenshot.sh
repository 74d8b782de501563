#!/usr/bin/env bash
# Takes a picture of the receive window under Wine on a virtual X display,
# mid-transfer: the driver presses Receive on a file the Linux filesend-serve
# offers; once part of it has come, the sender is held still while the
# picture is taken, then the receive ends and the bytes are compared.
#   take_receive_screenshot.sh WINDOWS_BUILD LINUX_BUILD OUTPUT.png
# Needs Xvfb and ImageMagick's import; uses a Wine prefix of its own
# (shot_desktop.sh).
set -euo pipefail
build=$(realpath "$1") linux_build=$(realpath "$2") output=$(realpath -m "$3")
. "$(dirname "$(realpath "$0")")/shot_desktop.sh"
serve_pid=
cleanup() {
  [ -n "$serve_pid" ] && { kill -CONT "$serve_pid"; kill "$serve_pid"; } 2>/dev/null || true
  stop_shot_desktop
}
trap cleanup EXIT
start_shot_desktop :96

mkdir -p "$work/傳送" "$work/收到"
head -c 300000000 /dev/urandom >"$work/傳送/報告.bin"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
(cd "$work/傳送" && exec "$linux_build/tools/serve/filesend-serve" 報告.bin --port "$port") \
  >"$work/serve.log" 2>&1 </dev/null &
serve_pid=$!
for _ in $(seq 100); do grep -q "Serving on port" "$work/serve.log" 2>/dev/null && break; sleep 0.1; done
grep -q "Serving on port" "$work/serve.log" || { cat "$work/serve.log" >&2; exit 1; }

folder="Z:$(printf '%s' "$work/收到" | tr / '\\')"
wine explorer /desktop=shot,800x600 "$build/tests/win32/receive_window_driver.exe" \
  "127.0.0.1:$port" "$folder" >"$work/driver.log" 2>&1 &
driver=$!
part="$work/收到/報告.bin.part"
for _ in $(seq 600); do
  [ "$(stat -c %s "$part" 2>/dev/null || echo 0)" -ge 120000000 ] && break
  sleep 0.05
done
kill -STOP "$serve_pid"
sleep 2
import -window root "$work/screen.png"
kill -CONT "$serve_pid"
wait "$driver" || { cat "$work/driver.log" >&2; exit 1; }
# The window's frame, at its place on the screen.
convert "$work/screen.png" -crop 444x248+236+311 +repage "$output"
cmp "$work/傳送/報告.bin" "$work/收到/報告.bin"
echo "take_receive_screenshot: $output"
