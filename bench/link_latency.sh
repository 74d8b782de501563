#!/usr/bin/env bash
# filesend-fetch through a slow, distant link against a plain TCP stream of
# the same bytes (no protocol) through the same link: bench/link_relay
# between the receiver and the sender, both on 127.0.0.1. bench/peers.sh runs
# it after its own table.
#
#   bench/link_latency.sh [BUILD_DIR] [ROUNDS]     # build/release 3
#   FAST_MIB=128 SLOW_MIB=48 bench/link_latency.sh ...
#   LINKS="100M:80ms:32 1G:2ms:128" bench/link_latency.sh ...   # other links
#
# Links: 1 Gbit/s with 0.2 ms and 2 ms round trips (a file of FAST_MIB MiB),
# 100 Mbit/s with 20 ms and 80 ms (SLOW_MIB MiB). Sides, each ROUNDS times,
# in an order that turns round every round:
#   follow   filesend-fetch as a user runs it (the depth follows the link)
#   fixed16  filesend-fetch --depth 16, the depth before it followed the link
#   stream   bench_peer stream-fetch of bench_peer stream-serve: the yardstick
# Every receiver writes into /dev/shm (its last output is deleted first, so
# each case starts from the same memory state) and every file is compared
# with the source. It prints MiB/s (bytes over the receiver's wall time,
# connecting included), the load, the medians and each fetch's ratio to the
# stream (the median of the ratios of the same round).
set -euo pipefail

build_dir=$(realpath "${1:-build/release}")
rounds=${2:-3}
fast_mib=${FAST_MIB:-128}
slow_mib=${SLOW_MIB:-48}
serve_bin=$build_dir/tools/serve/filesend-serve
fetch_bin=$build_dir/tools/fetch/filesend-fetch
peer_bin=$build_dir/bench/bench_peer
relay_bin=$build_dir/bench/link_relay
for program in "$serve_bin" "$fetch_bin" "$peer_bin" "$relay_bin"; do
  [ -x "$program" ] || { echo "link_latency.sh: $program is missing: build the release preset" >&2; exit 1; }
done

work=$(mktemp -d /dev/shm/filesend-latency-XXXXXX)
pids=()
stream_in=""
cleanup() {
  set +e
  [ -n "$stream_in" ] && exec 7>&-
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

port_in_use() { grep -qi ":$(printf '%04X' "$1") " /proc/net/tcp; }
free_port() {
  local port
  for _ in $(seq 1 200); do
    port=$((20000 + RANDOM % 40000))
    port_in_use "$port" || { echo "$port"; return; }
  done
  echo "link_latency.sh: no free port found" >&2; exit 1
}
wait_for_listener() {
  for _ in $(seq 1 100); do port_in_use "$1" && return; sleep 0.05; done
  echo "link_latency.sh: nothing listens on port $1" >&2; exit 1
}
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# Starts the senders for a file and a relay in front of each; sets
# fetch_port and stream_port (the relays').
start_link() {  # FILE RATE RTT
  local file=$1 rate=$2 rtt=$3 serve_port relay_port
  serve_port=$(free_port)
  "$serve_bin" "$file" --port "$serve_port" --bind 127.0.0.1 >"$work/serve.log" 2>&1 &
  pids+=($!)
  wait_for_listener "$serve_port"
  # The stream's sender runs until its standard input ends.
  stream_in=$work/stream.in
  rm -f "$stream_in" "$work/stream.port"
  mkfifo "$stream_in"
  "$peer_bin" stream-serve "$file" <"$stream_in" >"$work/stream.port" &
  pids+=($!)
  exec 7>"$stream_in"
  for _ in $(seq 1 100); do [ -s "$work/stream.port" ] && break; sleep 0.05; done
  local stream_serve_port
  stream_serve_port=$(cat "$work/stream.port")
  fetch_port=$(free_port)
  "$relay_bin" --listen "$fetch_port" --to "127.0.0.1:$serve_port" --rate "$rate" --rtt "$rtt" >/dev/null &
  pids+=($!)
  wait_for_listener "$fetch_port"
  stream_port=$(free_port)
  "$relay_bin" --listen "$stream_port" --to "127.0.0.1:$stream_serve_port" --rate "$rate" --rtt "$rtt" >/dev/null &
  pids+=($!)
  wait_for_listener "$stream_port"
}

stop_link() {
  exec 7>&-
  stream_in=""
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; done
  pids=()
}

# Runs one side once into a fresh folder; prints MiB/s.
run_side() {  # SIDE BYTES SUM
  local side=$1 bytes=$2 sum=$3 dest=$work/out start end
  rm -rf "$dest"
  mkdir -p "$dest"
  start=$(date +%s.%N)
  case $side in
    follow) "$fetch_bin" 127.0.0.1 -p "$fetch_port" -o "$dest/source.bin" --no-end --quiet >/dev/null ;;
    fixed16) "$fetch_bin" 127.0.0.1 -p "$fetch_port" -o "$dest/source.bin" -d 16 --no-end --quiet >/dev/null ;;
    stream) "$peer_bin" stream-fetch "$stream_port" "$dest/source.bin" >/dev/null ;;
  esac
  end=$(date +%s.%N)
  [ "$(sha256sum "$dest/source.bin" | cut -d' ' -f1)" = "$sum" ] ||
    { echo "link_latency.sh: $side received a file that differs from the source" >&2; exit 1; }
  rm -rf "$dest"
  awk -v b="$bytes" -v s="$start" -v e="$end" 'BEGIN { printf "%.1f\n", b / 1048576 / (e - s) }'
}

links=("1G 0.2ms $fast_mib" "1G 2ms $fast_mib" "100M 20ms $slow_mib" "100M 80ms $slow_mib")
# LINKS="100M:80ms:32 ..." picks other links (rate, round trip, MiB).
if [ -n "${LINKS:-}" ]; then
  links=()
  for link in $LINKS; do links+=("${link//:/ }"); done
fi
sides=(follow fixed16 stream)
results=$work/results
: >"$results"
echo "link latency: $rounds rounds, $(nproc) cores, files of $fast_mib MiB (1G) and $slow_mib MiB (100M)"
for link in "${links[@]}"; do
  read -r rate rtt mib <<<"$link"
  file=$work/source-$mib.bin
  [ -f "$file" ] || "$peer_bin" make-file "$file" "$mib"
  sum=$(sha256sum "$file" | cut -d' ' -f1)
  bytes=$(stat -c %s "$file")
  start_link "$file" "$rate" "$rtt"
  for round in $(seq 1 "$rounds"); do
    order=("${sides[@]}")
    if [ $((round % 2)) -eq 0 ]; then order=(stream fixed16 follow); fi
    for side in "${order[@]}"; do
      figure=$(run_side "$side" "$bytes" "$sum")
      echo "$rate $rtt $side $round $figure" >>"$results"
      printf 'round %d  %-5s %-6s %-8s %7s MiB/s  load %s\n' "$round" "$rate" "$rtt" "$side" \
        "$figure" "$(cut -d' ' -f1 /proc/loadavg)"
    done
  done
  stop_link
done

echo
printf '%-6s %-6s %-8s %9s %14s\n' rate rtt side MiB/s "/stream"
for link in "${links[@]}"; do
  read -r rate rtt _ <<<"$link"
  for side in "${sides[@]}"; do
    rows=$(awk -v r="$rate" -v t="$rtt" -v s="$side" '$1 == r && $2 == t && $3 == s' "$results")
    ratio=$(awk -v r="$rate" -v t="$rtt" -v s="$side" '$1 == r && $2 == t { v[$3, $4] = $5 }
      END { for (i = 1; i <= '"$rounds"'; i++) print v[s, i] / v["stream", i] }' "$results" | median)
    printf '%-6s %-6s %-8s %9s %14.2f\n' "$rate" "$rtt" "$side" "$(cut -d' ' -f5 <<<"$rows" | median)" "$ratio"
  done
done
