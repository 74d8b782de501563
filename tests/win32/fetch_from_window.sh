#!/usr/bin/env bash
# A receiver on this machine fetches a file from the window running under
# Wine, whose Send the driver presses, and the bytes are compared.
#   fetch_from_window.sh WINE_RUN PREFIX DRIVER.exe RECEIVE.py
set -euo pipefail
wine_run=$1 prefix=$2 driver=$3 receive=$4

work=$(mktemp -d)
driver_pid=
cleanup() {
  [ -n "$driver_pid" ] && kill "$driver_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Not a whole number of chunks, so the last one is short.
head -c 300001 /dev/urandom >"$work/source.bin"
# Wine's drive Z: is the root of this machine's file system.
windows_path="Z:$(printf '%s' "$work/source.bin" | tr / '\\')"

"$wine_run" "$prefix" "$driver" "$windows_path" >"$work/port" 2>"$work/driver.log" &
driver_pid=$!
for _ in $(seq 600); do
  [ -s "$work/port" ] && break
  kill -0 "$driver_pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -s "$work/port" ]; then
  echo "fetch_from_window: the window did not start listening" >&2
  cat "$work/driver.log" >&2
  exit 1
fi
port=$(tr -d '\r\n' <"$work/port")

python3 "$receive" "$port" "$work/received.bin"
status=0
wait "$driver_pid" || status=$?
driver_pid=
if [ "$status" -ne 0 ]; then
  echo "fetch_from_window: the window did not show the transfer completed" >&2
  cat "$work/driver.log" >&2
  exit 1
fi
cmp "$work/source.bin" "$work/received.bin"
echo "fetch_from_window: $(stat -c %s "$work/received.bin") bytes fetched byte-exact"
