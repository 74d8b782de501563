#!/usr/bin/env bash
# What an idle service costs: the voluntary context switches of every thread
# of a process over IDLE seconds in which nothing happens (no receiver, no
# input), summed over /proc/PID/task/*/status, for filesend-serve serving a
# file and for the window (bench/idle_window, offscreen) before and after
# Send. Each thread that woke is listed with its own count, so that the
# toolkit's threads can be told from the program's own.
#
#   bench/idle_wakeups.sh [BUILD_DIR]     (default build/release)
#   IDLE=10 bench/idle_wakeups.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
idle=${IDLE:-10}
serve=$build/tools/serve/filesend-serve
window=$build/bench/idle_window
for program in "$serve" "$window"; do
  [ -x "$program" ] || { echo "no $program: build it first" >&2; exit 1; }
done

work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
head -c 1048576 /dev/zero >"$work/idle.bin"
# Any port free now; nothing connects to it.
port=$((20000 + RANDOM % 20000))

# "TID NAME SWITCHES" for every thread of $1.
switches_by_thread() {
  local task
  for task in /proc/"$1"/task/*; do
    printf '%s %s %s\n' "${task##*/}" "$(tr ' ' _ <"$task/comm")" \
      "$(awk '/^voluntary_ctxt_switches/ {print $2}' "$task/status")"
  done 2>/dev/null | sort -n
}

# Prints the switches of process $1 over $idle seconds: the sum, then each
# thread that switched.
measure() {
  local label=$1 before after
  before=$(switches_by_thread "$pid")
  sleep "$idle"
  after=$(switches_by_thread "$pid")
  join <(echo "$before") <(echo "$after") | awk -v label="$label" -v idle="$idle" '
    { delta = $5 - $3; total += delta
      if (delta > 0) woke = woke sprintf("  thread %s (%s): %d\n", $1, $2, delta) }
    END { printf "%s: %d voluntary context switches in %d s (%d threads)\n%s",
                 label, total, idle, NR, woke }'
}

"$serve" "$work/idle.bin" --port "$port" >"$work/serve.out" 2>&1 &
pid=$!
sleep 2
kill -0 "$pid" || { cat "$work/serve.out" >&2; exit 1; }
measure "filesend-serve, listening"
kill -TERM "$pid"
wait "$pid" || true
pid=

# The window presses Send itself, between the two measures.
send_at_ms=$(((idle + 3) * 1000))
"$window" "$work/idle.bin" "$port" "$send_at_ms" >"$work/window.out" 2>&1 &
pid=$!
sleep 2
measure "window before Send"
sleep 3
grep -q sent "$work/window.out" || { echo "Send was not pressed" >&2; cat "$work/window.out" >&2; exit 1; }
measure "window after Send, listening"
