#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Tries Kestrun without a game server: starts the bundled test server as a Quake 3: Arena server on
# 127.0.0.1:27960 with a few players, keys and console variables, then Kestrun. Needs a display.
# The test server stops when Kestrun ends.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target Kestrun kestrun-testserver

password=${KESTRUN_TESTSERVER_PASSWORD:-secret}
KESTRUN_TESTSERVER_PASSWORD=$password build/tools/testserver/kestrun-testserver --game q3 --port 27960 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
sleep 0.3
kill -0 "$server" 2>/dev/null || { echo "the test server could not start (is port 27960 taken?)" >&2; exit 1; }
cat <<TEXT

In Kestrun: type 127.0.0.1 as the server address, 27960 as the port, choose "Quake 3: Arena"
(or "Auto-detect"), press "Get Public Stats"; type $password as the rcon password to use the
remote console.
TEXT
build/gui/Kestrun
