#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Refreshes over a lossy link: the Quake 3 test server behind kestrun-lossy-relay, which loses
# datagrams each way, asked RUNS times in turn by `kestrun-query --type q3 HOST:PORT status` (one
# server through CQServer), `kestrun-query status HOST:PORT:q3` (the many-server form, through a
# StatusSweep) and `quakestat -q3s HOST:PORT`, which goes first rotating from round to round. Each
# run is a fresh process with the programs' own default time-outs (2 s for both kestrun-query
# forms, quakestat's own); prints how many runs of each got an answer, and the median time of a
# run, start to exit.
#   bench/lossy-link.sh [BUILD_DIR] [RUNS] [every N | rate P [SEED]]
# every N loses every N-th datagram of each direction (the default: every 3); rate P loses each
# one with probability P, drawn from a generator seeded with SEED (default 1), each direction on
# its own.
set -euo pipefail
build=${1:-build-bench}
runs=${2:-30}
mode=${3:-every}
amount=${4:-3}
seed=${5:-1}
query=${QUERY:-$build/tools/kestrun-query/kestrun-query}
relay=$build/bench/kestrun-lossy-relay
quakestat=$(command -v quakestat) || { echo "bench/lossy-link.sh needs quakestat (qstat)" >&2; exit 1; }
case $mode in
every) loss=(--every "$amount") ;;
rate) loss=(--rate "$amount" --seed "$seed") ;;
*) echo "usage: bench/lossy-link.sh [BUILD_DIR] [RUNS] [every N | rate P [SEED]]" >&2; exit 2 ;;
esac
[ -x "$relay" ] || { echo "build kestrun-lossy-relay first ($relay)" >&2; exit 1; }

work=$(mktemp -d)
server_pid='' relay_pid=''
stop() {
    for pid in $relay_pid $server_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}
trap 'stop; rm -rf "$work"' EXIT
# shellcheck source=bench/ports.sh
source "$(dirname "$0")/ports.sh"

"$build/tools/testserver/kestrun-testserver" --game q3 --port 0 >"$work/server.log" 2>&1 &
server_pid=$!
port=$(testserver_port "$work/server.log" "$server_pid")
for _ in $(seq 60); do
    "$query" --type q3 "127.0.0.1:$port" status >/dev/null 2>&1 && break
    sleep 0.2
done
"$relay" --listen 0 --to "$port" "${loss[@]}" >"$work/relay.log" 2>&1 &
relay_pid=$!
front=$(relay_port "$work/relay.log" "$relay_pid")

elapsed=0
run() {
    local start=$EPOCHREALTIME
    "$@" >"$work/out" 2>&1 || true
    local end=$EPOCHREALTIME
    elapsed=$((${end/./} - ${start/./}))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

names=("kestrun-query HOST status" "kestrun-query status HOST:q3" "quakestat -q3s")
answered=(0 0 0) times0=() times1=() times2=()
for ((i = 0; i < runs; ++i)); do
    for step in 0 1 2; do
        which=$(((i + step) % 3))
        case $which in
        0)
            run "$query" --type q3 "127.0.0.1:$front" status
            times0+=("$elapsed")
            grep -q '^Players: ' "$work/out" && answered[0]=$((answered[0] + 1))
            ;;
        1)
            run "$query" status "127.0.0.1:$front:q3"
            times1+=("$elapsed")
            grep -q '^Players: ' "$work/out" && answered[1]=$((answered[1] + 1))
            ;;
        2)
            run "$quakestat" -q3s "127.0.0.1:$front"
            times2+=("$elapsed")
            grep -qE '^127\.0\.0\.1:[0-9]+ +[0-9]+/[0-9]+ ' "$work/out" && answered[2]=$((answered[2] + 1))
            ;;
        esac
    done
done
stop
relay_pid='' server_pid=''

echo "loss: ${loss[*]} each way; $runs runs of each, in turns"
echo "relay: $(tail -1 "$work/relay.log")"
for which in 0 1 2; do
    declare -n times="times$which"
    m=$(printf '%s\n' "${times[@]}" | median)
    awk -v name="${names[$which]}" -v a="${answered[$which]}" -v n="$runs" -v m="$m" \
        'BEGIN { printf "%-30s answered %3d of %d (%5.1f %%), median run %7.1f ms\n", name, a, n, 100 * a / n, m / 1000 }'
done
