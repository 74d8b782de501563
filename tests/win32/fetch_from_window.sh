#!/usr/bin/env bash
# A receiver on this machine fetches a file from the window running under
# Wine, whose Send the driver presses, and the bytes are compared.
#   fetch_from_window.sh WINE_RUN PREFIX DRIVER.exe RECEIVE.py
set -euo pipefail
wine_run=$1 prefix=$2 driver=$3 receive=$4

. "$(dirname "$(realpath "$0")")/send_window.sh"

# Not a whole number of chunks, so the last one is short.
head -c 300001 /dev/urandom >"$work/source.bin"
# Wine's drive Z: is the root of this machine's file system.
windows_path="Z:$(printf '%s' "$work/source.bin" | tr / '\\')"

start_send_window fetch_from_window "$wine_run" "$prefix" "$driver" "$windows_path" \
  "$work/driver.log"

python3 "$receive" "$port" "$work/received.bin"
end_send_window fetch_from_window "$work/driver.log"
cmp "$work/source.bin" "$work/received.bin"
echo "fetch_from_window: $(stat -c %s "$work/received.bin") bytes fetched byte-exact"
