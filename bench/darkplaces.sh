#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts Debian's nexuiz-server (DarkPlaces) headless on 127.0.0.1 with three bots, at its shipped
# rcon_secure 1, and runs kestrun-darkplaces-bench against it: one refresh and a secure rcon
# "status" in the window (with its worst event-loop stall), through the library and through
# kestrun-query. Stops the server however the bench ends.
#   bench/darkplaces.sh [BUILD_DIR] [REPETITIONS]      (needs nexuiz-server)
set -euo pipefail
build=${1:-build}
repetitions=${2:-9}
server=/usr/games/nexuiz-server
[ -x "$server" ] || { echo "bench/darkplaces.sh needs the Debian package nexuiz-server" >&2; exit 1; }
home=$(mktemp -d)
pid=
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$home"' EXIT

# shellcheck source=bench/ports.sh
source "$(dirname "$0")/ports.sh"
port=$(free_udp_port)
password=BENCH
mkdir -p "$home/.nexuiz/data"
cat >"$home/.nexuiz/data/bench.cfg" <<CFG
sv_public 0
hostname "Kestrun bench"
rcon_secure 1
rcon_password "$password"
bot_join_empty 1
bot_number 3
minplayers 0
map basement
CFG
HOME=$home "$server" +set sv_public 0 +set net_address 127.0.0.1 +set port "$port" \
    +exec bench.cfg >"$home/server.log" 2>&1 &
pid=$!

query="$build/tools/kestrun-query/kestrun-query"
for _ in $(seq 30); do
    sleep 1.2 # the server answers one status query a second
    if "$query" --type dp "127.0.0.1:$port" status 2>/dev/null | grep -q '^Players: 3$'; then
        sleep 1.2
        "$build/bench/kestrun-darkplaces-bench" -platform offscreen "$port" "$password" "$query" \
            "$repetitions"
        exit
    fi
done
echo "nexuiz-server did not answer with its bots; the end of its log:" >&2
tail -20 "$home/server.log" >&2
exit 1
