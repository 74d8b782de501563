#!/usr/bin/env bash
# Across the two systems on loopback: the Linux filesend-fetch fetches from
# filesend-serve.exe under Wine, and the bytes must arrive exactly (SHA-256).
#   tests/cross_system/serve_and_fetch.sh [LINUX_BUILD] [WINDOWS_BUILD]
# Defaults: build/ci and build/windows of this checkout, both already built.
# Every wait is bounded; every process started here is ended on exit.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
linux_build=$(realpath "${1:-$root/build/ci}")
windows_build=$(realpath "${2:-$root/build/windows}")
fetch=$linux_build/tools/fetch/filesend-fetch
serve_exe=$windows_build/tools/serve/filesend-serve.exe
wine_run=("$root/scripts/wine-run" "$windows_build/wine/prefix")

# Wine's first start in a fresh prefix takes about 20 s.
start_seconds=60
fetch_seconds=120
stop_seconds=20
port_attempts=5

for program in "$fetch" "$serve_exe"; do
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

# Waits until the file holds the text; false when the process ended first or
# the time ran out.
wait_for_text() {
  local file=$1 text=$2 pid=$3 seconds=$4
  local deadline=$((SECONDS + seconds))
  while [ $SECONDS -lt $deadline ]; do
    grep -qF "$text" "$file" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}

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

# Starts filesend-serve.exe under Wine on a free port with the arguments
# given; sets serve_pid and serve_port.
start_windows_serve() {
  local attempt
  for attempt in $(seq 1 $port_attempts); do
    serve_port=$(free_port)
    (cd "$work/serve" && exec "${wine_run[@]}" "$serve_exe" "$@" --port "$serve_port") \
      >"$work/serve.log" 2>"$work/serve-errors.log" </dev/null &
    serve_pid=$!
    pids+=("$serve_pid")
    wait_for_text "$work/serve.log" "Serving on port" "$serve_pid" $start_seconds && return 0
    grep -qF "is already in use" "$work/serve-errors.log" || fail "filesend-serve.exe did not start"
  done
  fail "no port found for filesend-serve.exe"
}

mkdir -p "$work/serve" "$work/fetched"
# Several chunks and a short last one.
head -c $((4 * 1024 * 1024 + 12345)) /dev/urandom >"$work/serve/cross data.bin"

# Linux filesend-fetch from filesend-serve.exe under Wine.
start_windows_serve "cross data.bin" --once
timeout $fetch_seconds "$fetch" 127.0.0.1 --port "$serve_port" --timeout 30 \
  --output "$work/fetched/" >"$work/fetch.log" 2>&1 || fail "filesend-fetch failed"
[ "$(sha256_of "$work/fetched/cross data.bin")" = "$(sha256_of "$work/serve/cross data.bin")" ] ||
  fail "the fetched bytes differ from the served file"
# --once: the receiver's END ends the Windows program with exit code 0.
code=0
wait_for_exit "$serve_pid" $stop_seconds || code=$?
[ $code -eq 0 ] || fail "filesend-serve.exe ended with $code"
echo "serve_and_fetch: Linux filesend-fetch got every byte from filesend-serve.exe under Wine"

# ---------------------------------------------------------------------------
# The other direction goes here: filesend-fetch.exe under Wine fetching from
# the Linux filesend-serve, including --resume after an interrupted fetch.
# ---------------------------------------------------------------------------
