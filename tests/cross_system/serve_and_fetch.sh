#!/usr/bin/env bash
# Across the two systems on loopback: the Linux filesend-fetch fetches from
# filesend-serve.exe under Wine, filesend-fetch.exe under Wine from the Linux
# filesend-serve, resuming after it was killed part way, and the receive
# window under Wine (driven by its buttons) from the Linux filesend-serve,
# cancelled part way and continued; the bytes must arrive exactly (SHA-256).
#   tests/cross_system/serve_and_fetch.sh [LINUX_BUILD] [WINDOWS_BUILD]
# Defaults: build/ci and build/windows of this checkout, both already built.
# Every wait is bounded; every process started here is ended on exit.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
linux_build=$(realpath "${1:-$root/build/ci}")
windows_build=$(realpath "${2:-$root/build/windows}")
fetch=$linux_build/tools/fetch/filesend-fetch
serve=$linux_build/tools/serve/filesend-serve
serve_exe=$windows_build/tools/serve/filesend-serve.exe
fetch_exe=$windows_build/tools/fetch/filesend-fetch.exe
receive_driver=$windows_build/tests/win32/receive_window_driver.exe
wine_run=("$root/scripts/wine-run" "$windows_build/wine/prefix")

# Wine's first start in a fresh prefix takes about 20 s.
start_seconds=60
fetch_seconds=120
stop_seconds=20
port_attempts=5

for program in "$fetch" "$serve" "$serve_exe" "$fetch_exe" "$receive_driver"; do
  if [ ! -x "$program" ] && [ ! -f "$program" ]; then
    echo "serve_and_fetch: $program is missing; build both first" >&2
    exit 1
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/filesend-cross-XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "serve_and_fetch: FAILED: $*" >&2
  for log in "$work"/*.log; do
    [ -f "$log" ] && { echo "--- $log" >&2; cat "$log" >&2; }
  done
  exit 1
}

# A port nothing listens on now; a race with another program is retried by
# the callers.
free_port() {
  local port
  for _ in $(seq 1 50); do
    port=$((20000 + RANDOM % 40000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return
    fi
  done
  fail "no free port"
}

# Runs the check (a command and its words) until it holds; false when the
# process ended first or the time ran out.
wait_until() {
  local pid=$1 seconds=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  while [ $SECONDS -lt $deadline ]; do
    "$@" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}
file_holds_text() { grep -qF "$2" "$1" 2>/dev/null; }
file_holds_bytes() { [ "$(stat -c %s "$1" 2>/dev/null || echo 0)" -ge "$2" ]; }

# Waits for a process started here to end; its exit code, or 124 on time out.
wait_for_exit() {
  local pid=$1 seconds=$2
  local deadline=$((SECONDS + seconds))
  while kill -0 "$pid" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || return 124
    sleep 0.2
  done
  local code=0
  wait "$pid" || code=$?
  return $code
}

sha256_of() { sha256sum "$1" | cut -d' ' -f1; }

# Starts a serving program in $work/serve on a free port:
#   start_serve LOG NAME COMMAND... -- ARGUMENTS...
# its output goes to LOG.log and LOG-errors.log; NAME is what a failure
# calls it. Sets serve_pid and serve_port.
start_serve() {
  local log=$1 name=$2 attempt
  shift 2
  local command=()
  while [ "$1" != -- ]; do
    command+=("$1")
    shift
  done
  shift
  for attempt in $(seq 1 $port_attempts); do
    serve_port=$(free_port)
    (cd "$work/serve" && exec "${command[@]}" "$@" --port "$serve_port") \
      >"$work/$log.log" 2>"$work/$log-errors.log" </dev/null &
    serve_pid=$!
    pids+=("$serve_pid")
    wait_until "$serve_pid" $start_seconds file_holds_text "$work/$log.log" "Serving on port" && return 0
    grep -qF "is already in use" "$work/$log-errors.log" || fail "$name did not start"
  done
  fail "no port found for $name"
}

mkdir -p "$work/serve" "$work/fetched"
# Several chunks and a short last one.
head -c $((4 * 1024 * 1024 + 12345)) /dev/urandom >"$work/serve/cross data.bin"

# Linux filesend-fetch from filesend-serve.exe under Wine.
start_serve serve filesend-serve.exe "${wine_run[@]}" "$serve_exe" -- "cross data.bin" --once
timeout $fetch_seconds "$fetch" 127.0.0.1 --port "$serve_port" --timeout 30 \
  --output "$work/fetched/" >"$work/fetch.log" 2>&1 || fail "filesend-fetch failed"
[ "$(sha256_of "$work/fetched/cross data.bin")" = "$(sha256_of "$work/serve/cross data.bin")" ] ||
  fail "the fetched bytes differ from the served file"
# --once: the receiver's END ends the Windows program with exit code 0.
code=0
wait_for_exit "$serve_pid" $stop_seconds || code=$?
[ $code -eq 0 ] || fail "filesend-serve.exe ended with $code"
echo "serve_and_fetch: Linux filesend-fetch got every byte from filesend-serve.exe under Wine"

# filesend-fetch.exe under Wine from the Linux filesend-serve: killed part way
# (the sender held still, so that the kill lands mid-transfer), then resumed.
mkdir -p "$work/fetched-win"
served="$work/serve/resumed data.bin"
head -c $((64 * 1024 * 1024 + 777)) /dev/urandom >"$served"
part="$work/fetched-win/resumed data.bin.part"

start_serve linux-serve filesend-serve "$serve" -- "resumed data.bin"
(cd "$work/fetched-win" && exec "${wine_run[@]}" "$fetch_exe" 127.0.0.1 --port "$serve_port" \
  --timeout 30) >"$work/fetch-win.log" 2>&1 </dev/null &
fetch_pid=$!
pids+=("$fetch_pid")
wait_until "$fetch_pid" $fetch_seconds file_holds_bytes "$part" $((1024 * 1024)) ||
  fail "filesend-fetch.exe wrote nothing, or ended before it was interrupted"
kill -STOP "$serve_pid"
sleep 0.5
kill -KILL "$fetch_pid"
wait "$fetch_pid" 2>/dev/null || true
kill -CONT "$serve_pid"
kept=$(stat -c %s "$part")
[ "$kept" -lt "$(stat -c %s "$served")" ] || fail "the fetch had every byte before it was killed"
[ -f "$work/fetched-win/resumed data.bin.part.size" ] || fail "the part's record is missing"
[ ! -e "$work/fetched-win/resumed data.bin" ] || fail "the file got its name before every byte came"

timeout $fetch_seconds "${wine_run[@]}" "$fetch_exe" 127.0.0.1 --port "$serve_port" \
  --timeout 30 --resume --output "$work/fetched-win" \
  >"$work/resume-win.log" 2>"$work/resume-win-errors.log" </dev/null ||
  fail "filesend-fetch.exe --resume failed"
grep -qF "resuming at $kept" "$work/resume-win-errors.log" ||
  fail "the resume did not go on from the $kept bytes kept"
sum=$(sha256_of "$served")
[ "$(sha256_of "$work/fetched-win/resumed data.bin")" = "$sum" ] ||
  fail "the resumed file differs from the served file"
grep -qF "$sum" "$work/resume-win.log" || fail "filesend-fetch.exe printed another checksum"
[ ! -e "$part" ] && [ ! -e "$part.size" ] || fail "the part or its record was left behind"
kill -INT "$serve_pid"
code=0
wait_for_exit "$serve_pid" $stop_seconds || code=$?
[ $code -eq 0 ] || fail "filesend-serve ended with $code after Ctrl-C"
echo "serve_and_fetch: filesend-fetch.exe under Wine got every byte from filesend-serve," \
  "resumed after a kill at $kept bytes"

# The receive window under Wine from the Linux filesend-serve: Cancel part
# way keeps the part (and a box says so); a second Receive is asked whether
# to continue it, continues once the part's check passed, and the bytes
# arrive exactly. The sender is held still once the part exists, so that
# Cancel lands mid-transfer.
mkdir -p "$work/received-window"
served="$work/serve/window data.bin"
head -c $((128 * 1024 * 1024 + 555)) /dev/urandom >"$served"
window_part="$work/received-window/window data.bin.part"
windows_folder="Z:$(printf '%s' "$work/received-window" | tr / '\\')"

start_serve window-serve filesend-serve "$serve" -- "window data.bin"
"${wine_run[@]}" "$receive_driver" "127.0.0.1:$serve_port" "$windows_folder" --cancel \
  >"$work/window-cancel.log" 2>&1 </dev/null &
driver_pid=$!
pids+=("$driver_pid")
wait_until "$driver_pid" $fetch_seconds file_holds_bytes "$window_part" 1 || true
kill -STOP "$serve_pid"
code=0
wait_for_exit "$driver_pid" $fetch_seconds || code=$?
kill -CONT "$serve_pid"
[ $code -eq 0 ] || fail "the receive window did not end stopped after Cancel ($code)"
grep -q "^told: " "$work/window-cancel.log" || fail "no box said what became of the part"
[ -f "$window_part" ] || fail "Cancel left no part"
kept=$(stat -c %s "$window_part")
[ "$kept" -lt "$(stat -c %s "$served")" ] || fail "the window had every byte before Cancel"
[ ! -e "$work/received-window/window data.bin" ] ||
  fail "the file got its name before every byte came"

timeout $fetch_seconds "${wine_run[@]}" "$receive_driver" "127.0.0.1:$serve_port" \
  "$windows_folder" >"$work/window-continue.log" 2>&1 </dev/null ||
  fail "the receive window's continue failed"
# A Windows program's lines end with CR LF.
sed -i 's/\r$//' "$work/window-continue.log"
grep -qx "asked: continue" "$work/window-continue.log" ||
  fail "the receive window was not asked to continue the part"
sum=$(sha256_of "$served")
[ "$(sha256_of "$work/received-window/window data.bin")" = "$sum" ] ||
  fail "the continued file differs from the served file"
grep -qx "sha256 $sum" "$work/window-continue.log" || fail "the window showed another checksum"
[ ! -e "$window_part" ] && [ ! -e "$window_part.size" ] || fail "the part or its record was left behind"
kill -INT "$serve_pid"
code=0
wait_for_exit "$serve_pid" $stop_seconds || code=$?
[ $code -eq 0 ] || fail "filesend-serve ended with $code after Ctrl-C"
echo "serve_and_fetch: the receive window under Wine got every byte from filesend-serve," \
  "continued after Cancel at $kept bytes"
