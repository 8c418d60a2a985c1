#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Many Quake 3 servers on 127.0.0.1, a third of them silent (bound UDP sockets that never answer,
# so that no refusal tells kestrun-query at once), asked by `kestrun-query --servers FILE status`:
# once with the silent ones listed first, once with the list shuffled. Each run is a fresh process
# timed from start to exit; prints the median wall time and how many servers were listed as
# answered and as "no reply" (the rest: anything else).
#   bench/silent-servers.sh [BUILD_DIR] [RUNS] [SERVERS]      (needs python3 for the silent ports)
set -euo pipefail
build=${1:-build-bench}
runs=${2:-5}
count=${3:-10000}
query="$build/tools/kestrun-query/kestrun-query"
testserver="$build/tools/testserver/kestrun-testserver"
silent=$((count / 3))
live=$((count - silent))
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT

# Both ranges below the ephemeral ports (32768 and up).
live_first=2000 live_last=$((2000 + live - 1))
silent_first=$((live_last + 1000)) silent_last=$((silent_first + silent - 1))
[ "$silent_last" -lt 32768 ] || { echo "too many servers for the ports below 32768" >&2; exit 1; }

"$testserver" --game q3 --ports "$live_first-$live_last" >"$work/server.log" 2>&1 &
pids+=($!)
python3 - "$silent_first" "$silent_last" >"$work/silent.log" 2>&1 <<'PY' &
import resource, socket, sys, time
first, last = int(sys.argv[1]), int(sys.argv[2])
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
want = last - first + 64
if soft != resource.RLIM_INFINITY and soft < want:
    resource.setrlimit(resource.RLIMIT_NOFILE, (want if hard == resource.RLIM_INFINITY else min(want, hard), hard))
held = []
for port in range(first, last + 1):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", port))
    held.append(s)
print("bound", flush=True)
while True:
    time.sleep(3600)
PY
pids+=($!)
for _ in $(seq 200); do
    grep -q ' servers), rcon' "$work/server.log" && grep -q bound "$work/silent.log" && break
    sleep 0.05
done
grep -q ' servers), rcon' "$work/server.log" || { cat "$work/server.log" >&2; exit 1; }
grep -q bound "$work/silent.log" || { cat "$work/silent.log" >&2; exit 1; }

for ((port = silent_first; port <= silent_last; ++port)); do echo "127.0.0.1:$port:q3"; done >"$work/silent.txt"
for ((port = live_first; port <= live_last; ++port)); do echo "127.0.0.1:$port:q3"; done >"$work/live.txt"
cat "$work/silent.txt" "$work/live.txt" >"$work/silent-first.txt"
shuf --random-source=<(yes) "$work/silent-first.txt" >"$work/shuffled.txt"

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "servers: $count on 127.0.0.1, $live answering ($live_first-$live_last), $silent silent ($silent_first-$silent_last), $runs runs each"
for order in silent-first shuffled; do
    times=() answered=() noreply=()
    for ((i = 0; i < runs; ++i)); do
        start=$EPOCHREALTIME
        "$query" --servers "$work/$order.txt" status >"$work/out" 2>"$work/err" || true
        end=$EPOCHREALTIME
        times+=($(((${end/./} - ${start/./}) / 1000)))
        answered+=("$(grep -c '^Quake 3: Arena server at ' "$work/out" || true)")
        noreply+=("$(grep -c ': no reply$' "$work/out" || true)")
    done
    echo "$order: median $(printf '%s\n' "${times[@]}" | median) ms (runs: ${times[*]}); answered: ${answered[*]}; no reply: ${noreply[*]}"
done
