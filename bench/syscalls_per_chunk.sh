#!/usr/bin/env bash
# System calls and user-space instructions per chunk on the serving side.
#
# The serving side (bench_peer serve) runs alone in its own process under
# strace -f; the client (bench_peer fetch) runs untraced in another process
# and fetches a 64 MiB file PASSES times over one connection, first with one
# request in flight, then with 16 and 64 (DEPTHS). Every system call of the connection
# thread(s) is counted (all threads except the main thread and the listener)
# and divided by the chunks the client received, so the set-up and end of the
# connection are included. Then, when valgrind is there, the same runs under
# callgrind give the instructions spent inside ProtocolHandler::serve_request
# (and serve_requests, which answers a run of lines) per chunk.
#
# A tracer slows the serving side so much that more request lines pile up
# per receive than at full speed, which flatters the pipelined figure. So the
# reads and writes are also counted at full speed by a preloaded counter
# (libfilesend_call_counter.so: recv, send, pread, sendfile, fstat,
# setsockopt and the like, standard descriptors left out), median of RUNS
# runs of FULL_PASSES x 64 MiB each; system calls it cannot see (futex,
# poll, ...) are those the strace table shows. The same
# runs give the serving process's CPU time per GiB and the share of the
# fetch's wall time it was busy: near 1.0, the connection thread is what
# limits the fetch. Each of those runs is paired with one of the lean
# server (bench_peer serve-lean: pread + send per chunk, nothing else),
# alternating (and which goes first alternates too), so that the ratio of the two CPU figures pairs runs made
# under the same load.
#
#   bench/syscalls_per_chunk.sh [BUILD_DIR]     (default build/bench)
#   PASSES=4 RUNS=5 FULL_PASSES=16 CALLGRIND=0 TRACE_CLIENT=0 DEPTHS="1 16 64" bench/syscalls_per_chunk.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
peer=$build/bench/bench_peer
passes=${PASSES:-4}
[ "$passes" -ge 2 ] || { echo "PASSES must be 2 or more" >&2; exit 1; }
runs=${RUNS:-5}
full_passes=${FULL_PASSES:-16}  # 64 MiB each, per full-speed run
counter=$build/bench/libfilesend_call_counter.so
callgrind=${CALLGRIND:-1}
trace_client=${TRACE_CLIENT:-0}
read -r -a depths <<<"${DEPTHS:-1 16 64}"
[ -x "$peer" ] || { echo "no $peer: build the bench_peer target first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$peer" make-file "$work/served.bin" 64

# Runs the serving side under the given tool, fetches with the given depth
# and prints the chunk count the client saw.
serve_and_fetch() {
    local depth=$1
    shift
    coproc SERVER { exec "$@" "$peer" "${serve_mode:-serve}" "$work/served.bin" 2>"$work/serve.err"; }
    local port
    if ! read -r -t 60 port <&"${SERVER[0]}"; then
        echo "the serving side did not start" >&2
        return 1
    fi
    local started=$EPOCHREALTIME
    if [ "$trace_client" = 1 ]; then
        timeout 600 strace -f -qq -o /dev/null "$peer" fetch "$port" "$depth" "$passes"
    else
        timeout 600 "$peer" fetch "$port" "$depth" "$passes"
    fi
    # The serving process's CPU time (user + system ticks) and the fetch's
    # wall time, for the full-speed runs.
    awk -v wall="$(awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { print b - a }')" \
        -v hz="$(getconf CLK_TCK)" '{ print ($14 + $15) / hz, wall }' \
        "/proc/$SERVER_PID/stat" >"$work/serve.cpu"
    eval "exec ${SERVER[1]}>&-"  # end of its stdin: the server stops
    wait "$SERVER_PID"
}

# Reads an strace -f log and prints the per-chunk table of the connection
# threads, then the whole process's total; writes the connection threads'
# total to the file named third.
count_syscalls() {
    local trace=$1 chunks=$2 totalfile=$3
    awk -v chunks="$chunks" -v totalfile="$totalfile" '
        # "<... name resumed>" finishes a call already counted; exits and
        # signals are no calls.
        /resumed>/ || / \+\+\+ / || / --- / { next }
        {
            tid = $1
            name = $2
            sub(/\(.*/, "", name)
            if (first == "") first = tid
            if (name == "accept" || name == "accept4") listener[tid] = 1
            calls[tid, name]++
            tids[tid] = 1
            names[name] = 1
            all++
        }
        END {
            for (t in tids) if (t != first && !(t in listener)) serving[t] = 1
            for (n in names) {
                c = 0
                for (t in serving) c += calls[t, n]
                if (c > 0) { per[n] = c; total += c }
            }
            printf "  %-14s %9s %10s\n", "call", "count", "per chunk"
            for (n in per) printf "  %-14s %9d %10.3f\n", n, per[n], per[n] / chunks | "sort -k2 -nr"
            close("sort -k2 -nr")
            printf "  %-14s %9d %10.3f   (connection threads, %d chunks)\n", "total", total, total / chunks, chunks
            print total > totalfile
            printf "  whole process: %d calls, %.3f per chunk (listener wake-ups, start and stop included)\n", all, all / chunks
        }' "$trace"
}

echo "host: $(nproc) cores, kernel $(uname -r), load $(cut -d' ' -f1-3 /proc/loadavg)"
uptime
for depth in "${depths[@]}"; do
    # A short run as well, so that the calls made once per connection (its
    # thread's start and end, BEGIN, the last receive) can be told apart
    # from those made per chunk: calls = per_connection + per_chunk * chunks.
    short_chunks=$(passes=1 serve_and_fetch "$depth" strace -f -qq -o "$work/strace.short")
    count_syscalls "$work/strace.short" "$short_chunks" "$work/short.total" >/dev/null
    short_calls=$(cat "$work/short.total")
    trace=$work/strace.$depth
    chunks=$(serve_and_fetch "$depth" strace -f -qq -o "$trace")
    echo "system calls per chunk, $depth in flight:"
    count_syscalls "$trace" "$chunks" "$work/long.total"
    calls=$(cat "$work/long.total")
    awk -v c1="$short_calls" -v n1="$short_chunks" -v c2="$calls" -v n2="$chunks" 'BEGIN {
        slope = (c2 - c1) / (n2 - n1)
        printf "  per chunk %.3f, per connection %.0f (from runs of %d and %d chunks)\n",
            slope, c1 - slope * n1, n1, n2 }'
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# 64 MiB a pass: the CPU figures need at least 1 GiB per run (FULL_PASSES
# 16) to rise above the 10 ms tick of /proc/PID/stat.
# One full-speed run of the given mode: appends its calls per chunk, CPU
# seconds per GiB and busy share to the files named after the mode and depth.
full_speed_run() {
    local mode=$1 depth=$2 chunks cpu wall
    chunks=$(serve_mode=$mode passes=$full_passes serve_and_fetch "$depth" env LD_PRELOAD="$counter")
    awk -v chunks="$chunks" '/^calls / { sum += $3 } END { printf "%.3f\n", sum / chunks }' \
        "$work/serve.err" >>"$work/per_chunk.$mode.$depth"
    read -r cpu wall <"$work/serve.cpu"
    awk -v cpu="$cpu" -v chunks="$chunks" 'BEGIN { printf "%.3f\n", cpu / (chunks / 32768) }' \
        >>"$work/cpu_per_gib.$mode.$depth"
    awk -v cpu="$cpu" -v wall="$wall" 'BEGIN { printf "%.2f\n", cpu / wall }' \
        >>"$work/busy.$mode.$depth"
    awk -v c="$chunks" '/^calls / { printf "%s %.3f  ", $2, $3 / c }' "$work/serve.err" \
        >"$work/last_counts.$mode.$depth"
}

if [ -f "$counter" ]; then
    for depth in "${depths[@]}"; do
        for side in serve serve-lean; do
            : >"$work/per_chunk.$side.$depth"
            : >"$work/cpu_per_gib.$side.$depth"
            : >"$work/busy.$side.$depth"
        done
        # The side that goes first alternates.
        for ((run = 0; run < runs; run++)); do
            if ((run % 2 == 0)); then
                full_speed_run serve "$depth"
                full_speed_run serve-lean "$depth"
            else
                full_speed_run serve-lean "$depth"
                full_speed_run serve "$depth"
            fi
        done
        for side in serve serve-lean; do
            label=filesend
            [ "$side" = serve ] || label="lean pread + send server"
            echo "$label, reads and writes per chunk at full speed, $depth in flight:" \
                "$(median <"$work/per_chunk.$side.$depth") median of $runs" \
                "(min $(sort -n "$work/per_chunk.$side.$depth" | head -1)," \
                "max $(sort -n "$work/per_chunk.$side.$depth" | tail -1));" \
                "last run: $(cat "$work/last_counts.$side.$depth")"
            echo "  serving process at full speed: CPU $(median <"$work/cpu_per_gib.$side.$depth") s/GiB," \
                "busy $(median <"$work/busy.$side.$depth") of the fetch's wall time (medians of $runs)"
        done
        echo "  filesend's CPU per GiB over the lean server's, $depth in flight:" \
            "$(paste "$work/cpu_per_gib.serve.$depth" "$work/cpu_per_gib.serve-lean.$depth" |
                awk '$2 > 0 { print $1 / $2 }' | median) (median of the paired runs' ratios)"
    done
fi

if [ "$callgrind" = 1 ] && command -v valgrind >/dev/null; then
    for depth in "${depths[@]}"; do
        out=$work/callgrind.$depth
        chunks=$(serve_and_fetch "$depth" valgrind -q --tool=callgrind \
            --callgrind-out-file="$out" \
            "--toggle-collect=filesend::ProtocolHandler::serve_request*")
        instructions=$(awk '/^(summary|totals):/ { print $2; exit }' "$out")
        awk -v ir="$instructions" -v chunks="$chunks" -v depth="$depth" 'BEGIN {
            printf "user-space instructions per chunk, %d in flight: %.0f (%d in serve_request, %d chunks)\n",
                depth, ir / chunks, ir, chunks }'
    done
fi
