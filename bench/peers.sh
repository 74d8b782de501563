#!/usr/bin/env bash
# filesend against what a user would pick instead: an HTTP server that sends
# with sendfile (nginx, 2 workers, on 127.0.0.1) and curl, in one run, the
# cases alternating so that every ratio pairs runs made under the same load.
#
#   bench/peers.sh [BUILD_DIR] [SIZE_MIB] [ROUNDS]        # build/release 512 3
#   DISK_DIR=/var/tmp bench/peers.sh ...                  # where the disk cases write
#   BEFORE_BUILD=DIR bench/peers.sh ...                   # an older build of filesend too
#   PEERS=0 bench/peers.sh ...                            # only the latency table
#   LATENCY=0 bench/peers.sh ...                          # without the latency table
#   CASES="4 tmpfs,1 tmpfs" bench/peers.sh ...            # only these cases
#
# Cases, each ROUNDS times:
#   4 to tmpfs   four receivers at once into /dev/shm (filesend-fetch at depth 16
#                with --no-end, SHA-256 on; curl -s -o)
#   4 hashed     the same, where the peer's receivers also give the file's
#                SHA-256 as filesend-fetch does (curl -s -o, then openssl dgst
#                -sha256, which uses the CPU's SHA instructions where
#                coreutils' sha256sum does not)
#   1 to tmpfs   one receiver
#   1 to disk    one receiver into DISK_DIR (filesend-fetch fsyncs; curl, then
#                `sync FILE`)
#   sender       four receive-only clients (bench_peer fetch at depth 16;
#                curl -o /dev/null): the sender's CPU per GiB alone
# Every timed case starts from the same memory state: right before it, as much
# as it will write is written where it will write, and deleted (memory freed a
# while ago goes back to the host, and the next program to write pays for
# fresh pages; without this the side that runs first after a pause loses).
# The side that goes first turns from case to case and round to round, and
# every line shows the load.
# Then the latency table (bench/link_latency.sh, ROUNDS rounds): filesend-fetch
# and a plain TCP stream of the same bytes through a slow, distant link.
# Every file received is compared with the source. It prints MiB/s (all bytes
# over the wall time), the CPU seconds per GiB of the receivers and of the
# sender, the medians and filesend's ratios to the peer. With BEFORE_BUILD,
# the programs of another build (an older commit) run as a third side,
# "before", in the same rounds, so a change is measured under the same load.
#
# nginx-light, curl and openssl are installed when missing (as root), for this
# benchmark only.
set -euo pipefail

build_dir=$(realpath "${1:-build/release}")
size_mib=${2:-512}
rounds=${3:-3}
serve_bin=$build_dir/tools/serve/filesend-serve
fetch_bin=$build_dir/tools/fetch/filesend-fetch
peer_bin=$build_dir/bench/bench_peer
sides=(filesend peer)
if [ -n "${BEFORE_BUILD:-}" ]; then
  before_dir=$(realpath "$BEFORE_BUILD")
  before_serve_bin=$before_dir/tools/serve/filesend-serve
  before_fetch_bin=$before_dir/tools/fetch/filesend-fetch
  before_peer_bin=$before_dir/bench/bench_peer
  sides=(before filesend peer)
fi
latency_table() {
  [ "${LATENCY:-1}" = 0 ] || "$(dirname "$0")/link_latency.sh" "$build_dir" "$rounds"
}
if [ "${PEERS:-1}" = 0 ]; then
  latency_table
  exit
fi
for program in "$serve_bin" "$fetch_bin" "$peer_bin" ${BEFORE_BUILD:+"$before_serve_bin" "$before_fetch_bin" "$before_peer_bin"}; do
  [ -x "$program" ] || { echo "peers.sh: $program is missing: build the release preset" >&2; exit 1; }
done

missing=()
command -v nginx >/dev/null || missing+=(nginx-light)
command -v curl >/dev/null || missing+=(curl)
command -v openssl >/dev/null || missing+=(openssl)
if [ ${#missing[@]} -gt 0 ]; then
  [ "$(id -u)" -eq 0 ] || { echo "peers.sh: install ${missing[*]}" >&2; exit 1; }
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi

work=$(mktemp -d /dev/shm/filesend-peers-XXXXXX)
disk=$(mktemp -d "${DISK_DIR:-/var/tmp}/filesend-peers-XXXXXX")
serve_pid="" nginx_pid="" before_pid=""
cleanup() {
  [ -n "$serve_pid" ] && kill "$serve_pid" 2>/dev/null && wait "$serve_pid" 2>/dev/null
  [ -n "$before_pid" ] && kill "$before_pid" 2>/dev/null && wait "$before_pid" 2>/dev/null
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null
  rm -rf "$work" "$disk"
}
trap cleanup EXIT

mkdir -p "$work/www" "$work/nginx"
"$peer_bin" make-file "$work/www/source.bin" "$size_mib"
# nginx's workers run as another user: they need to read the file.
chmod a+rx "$work" "$work/www"
chmod a+r "$work/www/source.bin"
source_sum=$(sha256sum "$work/www/source.bin" | cut -d' ' -f1)
bytes=$(stat -c %s "$work/www/source.bin")

port_in_use() { grep -qi ":$(printf '%04X' "$1") " /proc/net/tcp; }
free_port() {
  local port
  for _ in $(seq 1 200); do
    port=$((20000 + RANDOM % 40000))
    port_in_use "$port" || { echo "$port"; return; }
  done
  echo "peers.sh: no free port found" >&2; exit 1
}
wait_for_listener() {
  for _ in $(seq 1 100); do port_in_use "$1" && return; sleep 0.05; done
  echo "peers.sh: nothing listens on port $1" >&2; exit 1
}

serve_port=$(free_port)
"$serve_bin" "$work/www/source.bin" --port "$serve_port" --bind 127.0.0.1 >"$work/serve.log" 2>&1 &
serve_pid=$!
wait_for_listener "$serve_port"
if [ -n "${BEFORE_BUILD:-}" ]; then
  # A copy: a served file is locked against a second service.
  mkdir "$work/before"
  cp "$work/www/source.bin" "$work/before/source.bin"
  before_port=$(free_port)
  "$before_serve_bin" "$work/before/source.bin" --port "$before_port" --bind 127.0.0.1 >"$work/before.log" 2>&1 &
  before_pid=$!
  wait_for_listener "$before_port"
fi

nginx_port=$(free_port)
cat >"$work/nginx/nginx.conf" <<EOF
worker_processes 2;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 256; }
http {
  access_log off;
  sendfile on;
  tcp_nopush on;
  client_body_temp_path $work/nginx;
  proxy_temp_path $work/nginx;
  fastcgi_temp_path $work/nginx;
  uwsgi_temp_path $work/nginx;
  scgi_temp_path $work/nginx;
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/www;
  }
}
EOF
nginx -c "$work/nginx/nginx.conf" -p "$work/nginx" &
nginx_pid=$!
wait_for_listener "$nginx_port"

# CPU seconds (user + system) used so far by a process and its threads, or
# by every process whose parent is the given one as well (nginx's workers).
cpu_ticks() {
  local total=0 pid
  for pid in "$@" $(pgrep -P "$1" || true); do
    [ -r "/proc/$pid/stat" ] || continue
    total=$((total + $(sed 's/.*) //' "/proc/$pid/stat" | awk '{print $12 + $13}')))
  done
  echo "$total"
}
ticks_per_second=$(getconf CLK_TCK)

# One receiver's command line for a side, a destination folder and a case.
receiver() {  # SIDE DEST INDEX
  local side=$1 dest=$2 index=$3
  case $side in
    filesend) echo "$fetch_bin 127.0.0.1 -p $serve_port -o $dest/r$index -d 16 --no-end --quiet" ;;
    before) echo "$before_fetch_bin 127.0.0.1 -p $before_port -o $dest/r$index -d 16 --no-end --quiet" ;;
    peer) echo "curl -sf -o $dest/r$index/source.bin http://127.0.0.1:$nginx_port/source.bin" ;;
  esac
}

check_received() {  # DEST COUNT
  local i
  for i in $(seq 1 "$2"); do
    [ "$(sha256sum "$1/r$i/source.bin" | cut -d' ' -f1)" = "$source_sum" ] ||
      { echo "peers.sh: $1/r$i/source.bin differs from the source" >&2; exit 1; }
  done
}

# Writes as much as COUNT receivers will write into DEST, then deletes it.
prime_memory() {  # DEST COUNT
  local i
  for i in $(seq 1 "$2"); do
    head -c "$bytes" /dev/zero >"$1/prime$i"
  done
  rm -f "$1"/prime*
}

# Runs one case once; prints "MiB/s receivers-cpu-per-GiB sender-cpu-per-GiB".
run_case() {  # SIDE KIND COUNT
  local side=$1 kind=$2 count=$3 dest i sender_pid
  case $kind in disk) dest=$disk ;; *) dest=$work/out ;; esac
  rm -rf "$dest/r"*
  for i in $(seq 1 "$count"); do mkdir -p "$dest/r$i"; done
  # Receive-only clients write nothing.
  [ "$kind" = sender ] || prime_memory "$dest" "$count"
  case $side in
    filesend) sender_pid=$serve_pid ;;
    before) sender_pid=$before_pid ;;
    peer) sender_pid=$nginx_pid ;;
  esac
  sync
  local sender_before start end receivers_cpu
  sender_before=$(cpu_ticks "$sender_pid")
  start=$(date +%s.%N)
  local TIMEFORMAT='%U %S'
  receivers_cpu=$( { time {
    for i in $(seq 1 "$count"); do
      if [ "$kind" = sender ]; then
        case $side in
          filesend) "$peer_bin" fetch "$serve_port" 16 1 >/dev/null & ;;
          before) "$before_peer_bin" fetch "$before_port" 16 1 >/dev/null & ;;
          peer) curl -sf -o /dev/null "http://127.0.0.1:$nginx_port/source.bin" & ;;
        esac
      elif [ "$kind" = disk ] && [ "$side" = peer ]; then
        { $(receiver peer "$dest" "$i") && sync "$dest/r$i/source.bin"; } &
      elif [ "$kind" = hashed ] && [ "$side" = peer ]; then
        { $(receiver peer "$dest" "$i") && openssl dgst -sha256 "$dest/r$i/source.bin" >/dev/null; } &
      else
        $(receiver "$side" "$dest" "$i") >/dev/null &
      fi
    done
    wait
  } ; } 2>&1 )
  end=$(date +%s.%N)
  local sender_after
  sender_after=$(cpu_ticks "$sender_pid")
  [ "$kind" = sender ] || check_received "$dest" "$count"
  awk -v b="$bytes" -v n="$count" -v s="$start" -v e="$end" -v r="$receivers_cpu" \
      -v t0="$sender_before" -v t1="$sender_after" -v hz="$ticks_per_second" 'BEGIN {
    split(r, cpu, " "); gib = b * n / 1073741824
    printf "%.0f %.2f %.2f\n", b * n / 1048576 / (e - s), (cpu[1] + cpu[2]) / gib, (t1 - t0) / hz / gib }'
}

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

IFS=, read -r -a cases <<<"${CASES:-4 tmpfs,4 hashed,1 tmpfs,1 disk,4 sender}"
results=$work/results
: >"$results"
echo "file: $size_mib MiB, $rounds rounds, $(nproc) cores, disk folder ${DISK_DIR:-/var/tmp}"
# The sides in turn, starting SHIFT places on.
sides_from() {  # SHIFT
  local i
  for ((i = 0; i < ${#sides[@]}; i++)); do echo "${sides[(i + $1) % ${#sides[@]}]}"; done
}

uptime
for round in $(seq 1 "$rounds"); do
  case_index=0
  for c in "${cases[@]}"; do
    read -r count kind <<<"$c"
    case_index=$((case_index + 1))
    for side in $(sides_from $((round + case_index))); do
      figures=$(run_case "$side" "$kind" "$count")
      echo "$count $kind $side $figures" >>"$results"
      printf 'round %d  %-9s %-8s %6s MiB/s  receivers %5s s/GiB  sender %5s s/GiB  load %s\n' \
        "$round" "$count $kind" "$side" $figures "$(cut -d' ' -f1 /proc/loadavg)"
    done
  done
done

echo
printf '%-10s %-13s %9s %16s %14s\n' case side MiB/s "receivers s/GiB" "sender s/GiB"
for c in "${cases[@]}"; do
  read -r count kind <<<"$c"
  for side in "${sides[@]}"; do
    rows=$(awk -v c="$count" -v k="$kind" -v s="$side" '$1 == c && $2 == k && $3 == s' "$results")
    printf '%-10s %-13s %9s %16s %14s\n' "$count $kind" "$side" \
      "$(cut -d' ' -f4 <<<"$rows" | median)" "$(cut -d' ' -f5 <<<"$rows" | median)" \
      "$(cut -d' ' -f6 <<<"$rows" | median)"
  done
  # A side over the peer, run by run, then the median of those ratios.
  for side in "${sides[@]}"; do
    [ "$side" = peer ] && continue
    ratio=$(awk -v c="$count" -v k="$kind" -v s="$side" '$1 == c && $2 == k { v[$3, ++n[$3]] = $4 }
      END { for (i = 1; i <= n[s]; i++) print v[s, i] / v["peer", i] }' "$results" | median)
    printf '%-10s %-13s %9.2f\n' "" "$side/peer" "$ratio"
  done
done

# The peers' processes end first, so that the latency table runs alone.
cleanup || true
trap - EXIT
echo
latency_table
