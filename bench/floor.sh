#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# kestrun-query's sweep next to its floor, kestrun-one-socket-sweep (OneSocketSweep.c: one socket,
# 256 requests out at once, nothing parsed): SERVERS Quake 3 servers on 127.0.0.1 (one
# kestrun-testserver --ports process). Instructions of one run of each under callgrind (exact, and
# the same on a loaded machine), then RUNS runs of each in turns timed by bash's own clock;
# prints the instructions, their ratio, and the median milliseconds and their ratio.
#   bench/floor.sh [BUILD_DIR] [RUNS] [SERVERS]
set -euo pipefail
build=${1:-build-bench}
runs=${2:-21}
count=${3:-1000}
query="$build/tools/kestrun-query/kestrun-query"
floor="$build/bench/kestrun-one-socket-sweep"
testserver="$build/tools/testserver/kestrun-testserver"
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; }; rm -rf "$work"' EXIT

# A range below the ephemeral ports, away from the games' own (26000 to 27999); another when the
# test server finds one of its ports taken.
for first in 40000 12000 20000 30000 2000; do
    last=$((first + count - 1))
    ((last < 26000 || first > 27999)) && ((last < 65536)) || continue
    "$testserver" --game q3 --ports "$first-$last" >"$work/server.log" 2>&1 &
    pid=$!
    for _ in $(seq 200); do
        grep -q ' servers), rcon' "$work/server.log" && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    grep -q ' servers), rcon' "$work/server.log" && break
    wait "$pid" 2>/dev/null || true
    pid=
done
[ -n "$pid" ] || { echo "no free range of $count ports:" >&2; cat "$work/server.log" >&2; exit 1; }
for ((port = first; port <= last; ++port)); do echo "127.0.0.1:$port:q3"; done >"$work/servers.txt"

kestrun=("$query" --servers "$work/servers.txt" status)
c=("$floor" "$first" "$last")
answered() { # of kestrun-query's table or the C program's line
    if [ "$1" = k ]; then grep -c ' up$' "$work/out" || true; else awk '{ print $1 }' "$work/out"; fi
}
instructions() {
    valgrind --tool=callgrind --callgrind-out-file="$work/cg" "${@:2}" >"$work/out" 2>"$work/vg"
    echo "$(sed -n 's/.*Collected : //p' "$work/vg") $(answered "$1")"
}
read -r ki kn < <(instructions k "${kestrun[@]}")
read -r ci cn < <(instructions c "${c[@]}")

elapsed=0
run() {
    local start=$EPOCHREALTIME
    "$@" >"$work/out" 2>/dev/null || true
    local end=$EPOCHREALTIME
    elapsed=$((${end/./} - ${start/./}))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
kt=() ct=() short=0
run "${kestrun[@]}"
run "${c[@]}"
for ((i = 0; i < runs; ++i)); do
    for which in $((i % 2)) $((1 - i % 2)); do
        if [ "$which" = 0 ]; then run "${kestrun[@]}"; kt+=("$elapsed"); n=$(answered k)
        else run "${c[@]}"; ct+=("$elapsed"); n=$(answered c); fi
        [ "$n" = "$count" ] || short=$((short + 1))
    done
done
k=$(printf '%s\n' "${kt[@]}" | median)
m=$(printf '%s\n' "${ct[@]}" | median)
echo "servers: $count on 127.0.0.1:$first-$last; runs in which one was missing: $short"
echo "instructions: kestrun-query $ki ($kn answered), C $ci ($cn answered)"
awk -v k="$ki" -v c="$ci" -v n="$count" 'BEGIN { printf "per server: kestrun-query %.0f, C %.0f; ratio %.2f\n", k / n, c / n, k / c }'
awk -v k="$k" -v c="$m" 'BEGIN { printf "median: kestrun-query %.1f ms, C %.1f ms, ratio %.2f\n", k / 1000, c / 1000, k / c }'
