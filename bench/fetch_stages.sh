#!/usr/bin/env bash
# How much writing and hashing add to a fetch: filesend-fetch (receive, write,
# hash) against a client that only receives (bench_peer fetch), both at depth
# 16 from the same lean server (bench_peer serve), the output on tmpfs.
#
#   bench/fetch_stages.sh [BUILD_DIR] [SIZE_MIB] [RUNS]     # build/release 512 7
#   FETCH=path/to/another/filesend-fetch bench/fetch_stages.sh ...
#
# The runs alternate (receive only, then the fetch) so that each ratio pairs
# two runs made under the same load; it prints every pair and the medians.
set -euo pipefail

build_dir=${1:-build/release}
size_mib=${2:-512}
runs=${3:-7}
peer=$(realpath "$build_dir/bench/bench_peer")
fetch=$(realpath "${FETCH:-$build_dir/tools/fetch/filesend-fetch}")

work=$(mktemp -d /dev/shm/filesend-stages-XXXXXX)
cleanup() {
  exec {serve_in}>&- 2>/dev/null || true
  [ -n "${serve_pid:-}" ] && wait "$serve_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

"$peer" make-file "$work/source.bin" "$size_mib"
mkdir "$work/out" "$work/fifo"
mkfifo "$work/fifo/in" "$work/fifo/out"
"$peer" serve "$work/source.bin" < "$work/fifo/in" > "$work/fifo/out" 2>/dev/null &
serve_pid=$!
exec {serve_in}> "$work/fifo/in"
read -r port < "$work/fifo/out"

seconds() {  # wall, user and system seconds of one command
  local TIMEFORMAT='%R %U %S'
  { time "$@" > /dev/null; } 2>&1
}

echo "file: $size_mib MiB on tmpfs, depth 16, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "fetch: $fetch"
printf '%-4s %22s %30s %7s\n' run "receive only: wall (s)" "fetch: wall, user, sys (s)" ratio
ratios=() receive=() whole=()
for run in $(seq 0 "$runs"); do
  read -r r_wall _ _ < <(seconds "$peer" fetch "$port" 16 1)
  rm -f "$work/out/source.bin"
  read -r f_wall f_user f_sys < <(seconds "$fetch" 127.0.0.1 --port "$port" --depth 16 \
    --no-end --quiet --output "$work/out")
  cmp -s "$work/source.bin" "$work/out/source.bin" || { echo "content differs" >&2; exit 1; }
  ratio=$(awk -v f="$f_wall" -v r="$r_wall" 'BEGIN { printf "%.2f", f / r }')
  if [ "$run" -eq 0 ]; then label=warm; else
    label=$run ratios+=("$ratio") receive+=("$r_wall") whole+=("$f_wall")
  fi
  printf '%-4s %22s %30s %7s\n' "$label" "$r_wall" "$f_wall, $f_user, $f_sys" "$ratio"
done

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "median: receive only $(median "${receive[@]}") s, fetch $(median "${whole[@]}") s," \
  "ratio $(median "${ratios[@]}") (load $(cut -d' ' -f1-3 /proc/loadavg))"
