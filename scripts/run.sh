#!/usr/bin/env bash
# Builds Kestrun and tries it: starts the bundled test server as a Quake 3: Arena server on
# 127.0.0.1 and asks it for its status and a console command through the command-line client.
# Installs what it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target kestrun-query kestrun-testserver

password=secret
log=$(mktemp)
KESTRUN_TESTSERVER_PASSWORD=$password build/tools/testserver/kestrun-testserver --game q3 >"$log" &
server=$!
trap 'kill "$server" 2>/dev/null; rm -f "$log"' EXIT
for _ in $(seq 50); do
    grep -q 'on 127.0.0.1:' "$log" && break
    sleep 0.1
done
cat "$log"
port=$(sed -n 's/.*on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$log")
[[ -n $port ]] || { echo "the test server did not start" >&2; exit 1; }

query=build/tools/kestrun-query/kestrun-query
set -x
$query --type q3 "127.0.0.1:$port" status
KESTRUN_RCON_PASSWORD=$password $query "127.0.0.1:$port" rcon status
$query --json "127.0.0.1:$port" status
