#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A thousand Quake 3 servers on 127.0.0.1 (one kestrun-testserver --ports process), asked for their
# status by `kestrun-query --servers FILE status` and by `quakestat -f FILE` in turns, each run a
# fresh process timed from start to exit. Checks that every server answered in every run of both,
# prints the medians and their ratio, and kestrun-query's largest resident memory.
#   bench/many-servers.sh [BUILD_DIR] [PAIRS] [SERVERS]      (needs quakestat: Debian's qstat)
set -euo pipefail
build=${1:-build-bench}
pairs=${2:-30}
count=${3:-1000}
query="$build/tools/kestrun-query/kestrun-query"
testserver="$build/tools/testserver/kestrun-testserver"
quakestat=$(command -v quakestat) || { echo "bench/many-servers.sh needs quakestat (qstat)" >&2; exit 1; }
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; }; rm -rf "$work"' EXIT

# A range below the ephemeral ports (32768 and up), away from the games' own (26000 to 27999 holds
# them all); another when the test server finds one of its ports taken.
for first in 30000 20000 12000 40000; do
    last=$((first + count - 1))
    ((last < 26000 || first > 27999)) || continue
    "$testserver" --game q3 --ports "$first-$last" >"$work/server.log" 2>&1 &
    pid=$!
    for _ in $(seq 100); do
        grep -q ' servers), rcon' "$work/server.log" && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    grep -q ' servers), rcon' "$work/server.log" && break
    wait "$pid" 2>/dev/null || true
    pid=
done
[ -n "$pid" ] || { echo "no free range of $count ports:" >&2; cat "$work/server.log" >&2; exit 1; }

# The same servers in each program's file format: "address:port:type" and qstat's "TYPE host:port".
for ((port = first; port <= last; ++port)); do
    echo "127.0.0.1:$port:q3" >>"$work/kestrun.txt"
    echo "Q3S 127.0.0.1:$port" >>"$work/qstat.txt"
done

# Microseconds of one run, its output in $work/out; bash's own clock, so that no timing process of
# its own is counted.
elapsed=0
run() {
    local start=$EPOCHREALTIME
    "$@" >"$work/out" 2>"$work/err" || true
    local end=$EPOCHREALTIME
    elapsed=$((${end/./} - ${start/./}))
}
# Servers that answered: kestrun-query lists each one under a title; quakestat shows an answered
# server with its players ("4/12"), a silent one as "no response" or "DOWN".
answered_kestrun() { grep -c '^Quake 3: Arena server at ' "$work/out" || true; }
answered_quakestat() { grep -cE '^127\.0\.0\.1:[0-9]+ +[0-9]+/[0-9]+ ' "$work/out" || true; }

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

kestrun=() qstat=() short=0
run "$query" --servers "$work/kestrun.txt" status # once each before timing: the files are cached
run "$quakestat" -f "$work/qstat.txt"
for ((i = 0; i < pairs; ++i)); do
    # Which goes first alternates, so that neither always runs after the other.
    for which in $((i % 2)) $((1 - i % 2)); do
        if [ "$which" = 0 ]; then
            run "$query" --servers "$work/kestrun.txt" status
            kestrun+=("$elapsed")
            n=$(answered_kestrun)
        else
            run "$quakestat" -f "$work/qstat.txt"
            qstat+=("$elapsed")
            n=$(answered_quakestat)
        fi
        if [ "$n" != "$count" ]; then
            short=$((short + 1))
            echo "run $i: $([ "$which" = 0 ] && echo kestrun-query || echo quakestat): $n of $count servers answered" >&2
        fi
    done
done

rss=()
for _ in 1 2 3 4 5; do
    rss+=("$(/usr/bin/time -f %M "$query" --servers "$work/kestrun.txt" status 2>&1 >/dev/null | tail -1)")
done
qrss=$(/usr/bin/time -f %M "$quakestat" -f "$work/qstat.txt" 2>&1 >/dev/null | tail -1)

k=$(printf '%s\n' "${kestrun[@]}" | median)
q=$(printf '%s\n' "${qstat[@]}" | median)
maxrss=$(printf '%s\n' "${rss[@]}" | sort -n | tail -1)
echo "servers: $count Quake 3 servers on 127.0.0.1:$first-$last, $pairs pairs"
echo "kestrun-query ms: $(printf '%s\n' "${kestrun[@]}" | awk '{ printf "%.1f ", $1 / 1000 }')"
echo "quakestat ms:     $(printf '%s\n' "${qstat[@]}" | awk '{ printf "%.1f ", $1 / 1000 }')"
echo "runs in which a server did not answer: $short"
awk -v k="$k" -v q="$q" 'BEGIN { printf "median: kestrun-query %.1f ms, quakestat %.1f ms, ratio %.2f\n", k / 1000, q / 1000, k / q }'
echo "kestrun-query max resident memory: $((maxrss / 1024)) MiB ($maxrss KiB; quakestat $qrss KiB)"
