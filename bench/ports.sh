# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Sourced by the benchmark scripts: the UDP ports on 127.0.0.1 of the servers they start. The games'
# own ports (26000, 27500, 27910, 27960 and those next to them) are where the real-server tests and
# anyone's game servers listen, so a bench never guesses a port: the test server and the relay bind
# port 0 and say which one the system gave them, and a real game server, which must be given a
# number, gets one that nothing holds.

# Whether some socket holds UDP port $1 (any address, IPv4 or IPv6).
udp_port_taken() {
    local hex
    printf -v hex '%04X' "$1"
    awk -v port=":$hex" 'FNR > 1 && substr($2, length($2) - 4) == port { found = 1 }
        END { exit !found }' /proc/net/udp /proc/net/udp6 2>/dev/null
}

# A port from 30000 to 32767 (below the ephemeral ports, away from the games') that no socket holds
# now. The server started on it may still lose it to another program in between: then it fails to
# bind, or another server answers in its place, and the script's first query says so.
free_udp_port() {
    local port
    for _ in $(seq 200); do
        port=$((30000 + RANDOM % 2768))
        udp_port_taken "$port" || { echo "$port"; return 0; }
    done
    echo "no free UDP port from 30000 to 32767" >&2
    return 1
}

# The port a program started as PID writes into LOG, as the sed expression SCRIPT finds it: waits
# up to 5 s, and fails at once when the program ends before it.
reported_port() {
    local log=$1 pid=$2 script=$3 port
    for _ in $(seq 100); do
        port=$(sed -n "$script" "$log" 2>/dev/null | head -1)
        [ -n "$port" ] && { echo "$port"; return 0; }
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    echo "no port reported in $log:" >&2
    cat "$log" >&2
    return 1
}

# kestrun-testserver's "kestrun-testserver: Quake 3 on 127.0.0.1:PORT, rcon password ...".
testserver_port() { reported_port "$1" "$2" 's/^kestrun-testserver: .* on 127\.0\.0\.1:\([0-9]*\),.*/\1/p'; }
# kestrun-lossy-relay's "ready on port PORT".
relay_port() { reported_port "$1" "$2" 's/^ready on port \([0-9]*\)$/\1/p'; }
