#!/usr/bin/env bash
# The receive window fetches from the send window, both under Wine: the send
# driver presses Send on a file, the receive driver presses Receive, and the
# bytes are compared.
#   receive_from_window.sh WINE_RUN PREFIX SEND_DRIVER.exe RECEIVE_DRIVER.exe
set -euo pipefail
wine_run=$1 prefix=$2 send_driver=$3 receive_driver=$4

. "$(dirname "$(realpath "$0")")/send_window.sh"
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }

mkdir -p "$work/received"
# Not a whole number of chunks, so the last one is short.
head -c 3000001 /dev/urandom >"$work/source.bin"

start_send_window receive_from_window "$wine_run" "$prefix" "$send_driver" \
  "$(windows_path "$work/source.bin")" "$work/send.log"

if ! timeout 150 "$wine_run" "$prefix" "$receive_driver" "127.0.0.1:$port" \
  "$(windows_path "$work/received")" >"$work/receive.log" 2>&1; then
  echo "receive_from_window: the receive window did not end with the whole file" >&2
  cat "$work/receive.log" >&2
  exit 1
fi
end_send_window receive_from_window "$work/send.log"
cmp "$work/source.bin" "$work/received/source.bin"
sum=$(sha256sum "$work/source.bin" | cut -d' ' -f1)
tr -d '\r' <"$work/receive.log" | grep -qx "sha256 $sum" ||
  { echo "receive_from_window: the window showed another SHA-256" >&2; exit 1; }
echo "receive_from_window: $(stat -c %s "$work/received/source.bin") bytes received byte-exact"
