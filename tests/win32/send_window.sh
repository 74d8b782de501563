# Sourced by the tests that fetch from the send window under Wine: the send
# driver (window_send_driver) presses Send on a file and writes the port.
# Sourcing it makes the folder work, which goes at exit with the window.
#   start_send_window NAME WINE_RUN PREFIX DRIVER WINDOWS_PATH LOG
#     starts it, sets send_pid and port; fails when it does not listen
#   end_send_window NAME LOG
#     waits for it; fails when it did not show the transfer completed
#   stop_send_window
#     ends it, if it still runs (for the exit trap)
# NAME leads the failure messages.

work=$(mktemp -d)
send_pid=
trap 'stop_send_window; rm -rf "$work"' EXIT

start_send_window() {
  local name=$1 wine_run=$2 prefix=$3 driver=$4 path=$5 log=$6
  "$wine_run" "$prefix" "$driver" "$path" >"$log.port" 2>"$log" &
  send_pid=$!
  for _ in $(seq 600); do
    [ -s "$log.port" ] && break
    kill -0 "$send_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s "$log.port" ]; then
    echo "$name: the send window did not start listening" >&2
    cat "$log" >&2
    exit 1
  fi
  port=$(tr -d '\r\n' <"$log.port")
}

end_send_window() {
  local name=$1 log=$2 status=0
  wait "$send_pid" || status=$?
  send_pid=
  if [ "$status" -ne 0 ]; then
    echo "$name: the send window did not show the transfer completed" >&2
    cat "$log" >&2
    exit 1
  fi
}

stop_send_window() {
  [ -n "${send_pid:-}" ] && kill "$send_pid" 2>/dev/null || true
}
