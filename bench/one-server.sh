#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One server's status from the command line: `kestrun-query --type T HOST:PORT status` next to
# `quakestat -Ts HOST:PORT`, in pairs (which goes first alternates), each run a fresh process
# timed from start to exit. Prints both medians and their ratio.
#   bench/one-server.sh [BUILD_DIR] [PAIRS] [qw|q3|test]
# qw: a real QuakeWorld server, Debian's mvdsv with ktx, on the box map the real-server tests build
# (BUILD_DIR/tests/real-servers/box.bsp); q3: a real Quake 3 server, Debian's openarena-server,
# which answers an address about once a second, so each run waits 1.1 s before it; test: the
# Quake 3 test server. QUERY=path times another kestrun-query build.
set -euo pipefail
build=${1:-build-bench}
pairs=${2:-100}
game=${3:-qw}
query=${QUERY:-$build/tools/kestrun-query/kestrun-query}
quakestat=$(command -v quakestat) || { echo "bench/one-server.sh needs quakestat (qstat)" >&2; exit 1; }
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; }; rm -rf "$work"' EXIT
# shellcheck source=bench/ports.sh
source "$(dirname "$0")/ports.sh"
pace=0

case $game in
qw)
    port=$(free_udp_port)
    map="$build/tests/real-servers/box.bsp"
    [ -x /usr/games/mvdsv ] && [ -f /usr/lib/quakeworld/ktx/qwprogs.so ] && [ -f "$map" ] ||
        { echo "qw needs Debian's mvdsv and ktx, and $map (build kestrun_box_map)" >&2; exit 1; }
    mkdir -p "$work/id1/maps" "$work/ktx"
    cp "$map" "$work/id1/maps/box.bsp"
    for file in /usr/share/games/quake/ktx/*; do
        [ "$(basename "$file")" = qwprogs.so ] || ln -s "$file" "$work/ktx/"
    done
    ln -s /usr/lib/quakeworld/ktx/qwprogs.so "$work/ktx/qwprogs.so"
    printf 'hostname "Kestrun bench"\nset k_defmap box\n' >"$work/ktx/bench.cfg"
    (cd "$work" && exec /usr/games/mvdsv -basedir "$work" -game ktx -ip 127.0.0.1 -port "$port" \
        +exec bench.cfg +map box >"$work/server.log" 2>&1) &
    pid=$!
    type=qw qtype=-qws
    ;;
q3)
    [ -x /usr/games/openarena-server ] || { echo "q3 needs Debian's openarena-server" >&2; exit 1; }
    port=$(free_udp_port)
    mkdir -p "$work/baseoa"
    printf 'set sv_hostname "Kestrun bench"\nmap oa_dm1\n' >"$work/baseoa/bench.cfg"
    /usr/games/openarena-server +set fs_homepath "$work" +set dedicated 1 +set net_enabled 1 \
        +set net_ip 127.0.0.1 +set net_port "$port" +set sv_master1 "" +set sv_master2 "" \
        +set sv_master3 "" +set sv_master4 "" +set sv_master5 "" +exec bench.cfg \
        >"$work/server.log" 2>&1 &
    pid=$!
    type=q3 qtype=-q3s pace=1.1
    ;;
test)
    "$build/tools/testserver/kestrun-testserver" --game q3 --port 0 >"$work/server.log" 2>&1 &
    pid=$!
    port=$(testserver_port "$work/server.log" "$pid")
    type=q3 qtype=-q3s
    ;;
*)
    echo "usage: bench/one-server.sh [BUILD_DIR] [PAIRS] [qw|q3|test]" >&2
    exit 2
    ;;
esac

for _ in $(seq 60); do
    sleep 0.5
    if "$query" --type "$type" "127.0.0.1:$port" status >/dev/null 2>&1; then
        break
    fi
done
"$query" --type "$type" "127.0.0.1:$port" status >/dev/null ||
    { echo "the $game server did not answer; the end of its log:" >&2; tail -20 "$work/server.log" >&2; exit 1; }

elapsed=0
run() {
    sleep "$pace"
    local start=$EPOCHREALTIME
    "$@" >"$work/out" 2>&1 || true
    local end=$EPOCHREALTIME
    elapsed=$((${end/./} - ${start/./}))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

kestrun=() qstat=() silent=0
for ((i = 0; i < pairs; ++i)); do
    for which in $((i % 2)) $((1 - i % 2)); do
        if [ "$which" = 0 ]; then
            run "$query" --type "$type" "127.0.0.1:$port" status
            kestrun+=("$elapsed")
            grep -q '^Players: ' "$work/out" || silent=$((silent + 1))
        else
            run "$quakestat" "$qtype" "127.0.0.1:$port"
            qstat+=("$elapsed")
            grep -qE '^127\.0\.0\.1:[0-9]+ +[0-9]+/[0-9]+ ' "$work/out" || silent=$((silent + 1))
        fi
    done
done

k=$(printf '%s\n' "${kestrun[@]}" | median)
q=$(printf '%s\n' "${qstat[@]}" | median)
echo "server: $game on 127.0.0.1:$port, $pairs pairs; runs without an answer: $silent"
awk -v k="$k" -v q="$q" 'BEGIN { printf "median: kestrun-query %.2f ms, quakestat %.2f ms, ratio %.2f\n", k / 1000, q / 1000, k / q }'
