#!/usr/bin/env bash
# The receive window fetches from the send window, both under Wine: the send
# driver presses Send on a file, the receive driver presses Receive, and the
# bytes are compared.
#   receive_from_window.sh WINE_RUN PREFIX SEND_DRIVER.exe RECEIVE_DRIVER.exe [NAME]
# NAME: the file's name (source.bin); one outside ASCII, run in a code page
# (LC_ALL) that holds it, goes out in that code page and must arrive as NAME.
set -euo pipefail
wine_run=$1 prefix=$2 send_driver=$3 receive_driver=$4 name=${5:-source.bin}

. "$(dirname "$(realpath "$0")")/send_window.sh"
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }

mkdir -p "$work/received"
# Not a whole number of chunks, so the last one is short.
head -c 3000001 /dev/urandom >"$work/$name"

start_send_window receive_from_window "$wine_run" "$prefix" "$send_driver" \
  "$(windows_path "$work/$name")" "$work/send.log"

if ! timeout 150 "$wine_run" "$prefix" "$receive_driver" "127.0.0.1:$port" \
  "$(windows_path "$work/received")" >"$work/receive.log" 2>&1; then
  echo "receive_from_window: the receive window did not end with the whole file" >&2
  cat "$work/receive.log" >&2
  exit 1
fi
end_send_window receive_from_window "$work/send.log"
cmp "$work/$name" "$work/received/$name"
sum=$(sha256sum "$work/$name" | cut -d' ' -f1)
tr -d '\r' <"$work/receive.log" | grep -qx "sha256 $sum" ||
  { echo "receive_from_window: the window showed another SHA-256" >&2; exit 1; }
echo "receive_from_window: $(stat -c %s "$work/received/$name") bytes of $name received byte-exact"
