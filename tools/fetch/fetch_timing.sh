#!/usr/bin/env bash
# Prints how long filesend-fetch takes for one file at request depths 1 and 16.
#
#   tools/fetch/fetch_timing.sh BUILD_DIR [SIZE_MIB] [DELAY_MS]
#
# Without DELAY_MS both programs talk over loopback. With DELAY_MS (needs root)
# the server runs in a network namespace of its own, joined to the receiver's
# namespace by a veth pair whose server side delays every packet by DELAY_MS
# (netem); the namespaces are removed at the end. Use the release preset.
set -euo pipefail

build_dir=${1:?usage: fetch_timing.sh BUILD_DIR [SIZE_MIB] [DELAY_MS]}
size_mib=${2:-1024}
delay_ms=${3:-}
serve_bin=$(realpath "$build_dir/tools/serve/filesend-serve")
fetch_bin=$(realpath "$build_dir/tools/fetch/filesend-fetch")

work=$(mktemp -d /tmp/filesend-timing-XXXXXX)
serve_pid=
ns_server=fstime_srv_$$
ns_client=fstime_cli_$$
host=127.0.0.1
in_server=()
in_client=()

cleanup() {
  [ -n "$serve_pid" ] && kill -TERM "$serve_pid" 2>/dev/null && wait "$serve_pid" 2>/dev/null
  if [ -n "$delay_ms" ]; then
    ip netns del "$ns_server" 2>/dev/null || true
    ip netns del "$ns_client" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

if [ -n "$delay_ms" ]; then
  ip netns add "$ns_server"
  ip netns add "$ns_client"
  ip link add fst_s$$ netns "$ns_server" type veth peer name fst_c$$ netns "$ns_client"
  ip -n "$ns_server" addr add 10.231.0.1/24 dev fst_s$$
  ip -n "$ns_client" addr add 10.231.0.2/24 dev fst_c$$
  ip -n "$ns_server" link set fst_s$$ up
  ip -n "$ns_client" link set fst_c$$ up
  ip -n "$ns_server" link set lo up
  ip -n "$ns_client" link set lo up
  ip netns exec "$ns_server" tc qdisc add dev fst_s$$ root netem delay "${delay_ms}ms" limit 100000
  host=10.231.0.1
  in_server=(ip netns exec "$ns_server")
  in_client=(ip netns exec "$ns_client")
fi

head -c "$((size_mib * 1024 * 1024))" /dev/urandom > "$work/timing.bin"
mkdir "$work/received"

for attempt in 1 2 3 4 5; do
  port=$((20000 + RANDOM % 40000))
  (cd "$work" && exec "${in_server[@]}" "$serve_bin" timing.bin --port "$port") \
    > "$work/serve.log" 2>&1 &
  serve_pid=$!
  for _ in $(seq 50); do
    grep -q "Serving on port" "$work/serve.log" && break
    kill -0 "$serve_pid" 2>/dev/null || break
    sleep 0.1
  done
  grep -q "Serving on port" "$work/serve.log" && break
  wait "$serve_pid" 2>/dev/null || true
  serve_pid=
done
[ -n "$serve_pid" ] || { cat "$work/serve.log" >&2; exit 1; }

echo "file: $size_mib MiB, ${delay_ms:+added delay ${delay_ms} ms, }host $host"
for depth in 1 16; do
  rm -f "$work/received/timing.bin"
  start=$(date +%s.%N)
  "${in_client[@]}" "$fetch_bin" "$host" --port "$port" --depth "$depth" --no-end --quiet \
    --output "$work/received" > /dev/null
  end=$(date +%s.%N)
  cmp -s "$work/timing.bin" "$work/received/timing.bin" || { echo "content differs" >&2; exit 1; }
  awk -v s="$start" -v e="$end" -v d="$depth" -v m="$size_mib" \
    'BEGIN { t = e - s; printf "depth %2d: %7.2f s  %8.1f MiB/s\n", d, t, m / t }'
done
