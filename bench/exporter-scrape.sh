#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A thousand Quake 3 servers on 127.0.0.1 (one kestrun-testserver --ports process), served to
# Prometheus two ways: node_exporter's text-file collector over `kestrun-query --format prometheus`
# run every interval, and kestrun-exporter (when built). Each is scraped 10 times a second for
# SECONDS seconds once every server has answered; prints the scrapes' latency (median, p99), the
# CPU time per interval of the programs that ask the servers, and the resident memory of each.
#   bench/exporter-scrape.sh [BUILD_DIR] [SECONDS] [SERVERS]     (needs node_exporter and curl)
set -euo pipefail
build=${1:-build}
seconds=${2:-30}
count=${3:-1000}
interval=10
query="$build/tools/kestrun-query/kestrun-query"
testserver="$build/tools/testserver/kestrun-testserver"
exporter="$build/tools/kestrun-exporter/kestrun-exporter"
node_exporter=$(command -v prometheus-node-exporter || command -v node_exporter) ||
    { echo "bench/exporter-scrape.sh needs prometheus-node-exporter" >&2; exit 1; }
command -v curl >/dev/null || { echo "bench/exporter-scrape.sh needs curl" >&2; exit 1; }
# shellcheck source=bench/ports.sh
source "$(dirname "$0")/ports.sh"
work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

for first in 30000 20000 12000 40000; do
    last=$((first + count - 1))
    ((last < 26000 || first > 27999)) || continue
    "$testserver" --game q3 --ports "$first-$last" >"$work/server.log" 2>&1 &
    server=$!
    for _ in $(seq 100); do
        grep -q ' servers), rcon' "$work/server.log" && break
        kill -0 "$server" 2>/dev/null || break
        sleep 0.05
    done
    grep -q ' servers), rcon' "$work/server.log" && { pids+=("$server"); break; }
    wait "$server" 2>/dev/null || true
    server=
done
[ -n "${server:-}" ] || { echo "no free range of $count ports" >&2; exit 1; }
for ((port = first; port <= last; ++port)); do echo "127.0.0.1:$port:q3"; done >"$work/servers.txt"

# A TCP port on 127.0.0.1 that nothing listens on now.
free_tcp_port() {
    local port
    for _ in $(seq 200); do
        port=$((30000 + RANDOM % 2768))
        (echo >"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return 0; }
    done
    return 1
}

# Resident memory of PID in KiB.
rss() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
# User and system CPU time of PID, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# 10 scrapes a second of URL for $seconds seconds, each started on time whatever the others take;
# prints "median p99" in milliseconds, and fails unless every scrape got the whole answer.
load() {
    local url=$1 out=$work/latency.txt n=$((seconds * 10)) scrapes=()
    : >"$out"
    for ((i = 0; i < n; ++i)); do
        curl -s -o /dev/null --max-time 5 -w '%{http_code} %{time_total}\n' "$url" >>"$out" &
        scrapes+=($!)
        sleep 0.1
    done
    wait "${scrapes[@]}" || true
    local bad
    bad=$(awk '$1 != 200' "$out" | wc -l)
    ((bad == 0)) || { echo "$bad of $n scrapes failed" >&2; return 1; }
    sort -n -k2 "$out" | awk -v n="$n" '{ t[NR] = $2 * 1000 }
        END { printf "%.1f %.1f\n", t[int((n + 1) / 2)], t[int(n * 0.99 + 0.999)] }'
}

ticks=$(getconf CLK_TCK)

echo "== node_exporter text-file collector, kestrun-query every ${interval} s, $count servers =="
mkdir "$work/textfile"
(
    while :; do
        /usr/bin/time -f '%e %U %S %M' -a -o "$work/rounds.txt" \
            "$query" --format prometheus --servers "$work/servers.txt" status \
            >"$work/textfile/kestrun.prom.tmp" 2>/dev/null || true
        mv "$work/textfile/kestrun.prom.tmp" "$work/textfile/kestrun.prom"
        sleep "$interval"
    done
) &
pids+=($!)
port=$(free_tcp_port)
"$node_exporter" --web.listen-address="127.0.0.1:$port" --collector.disable-defaults \
    --collector.textfile --collector.textfile.directory="$work/textfile" >"$work/node.log" 2>&1 &
node=$!
pids+=("$node")
for _ in $(seq 200); do
    [ "$(grep -c '^kestrun_up{.*} 1$' "$work/textfile/kestrun.prom" 2>/dev/null)" = "$count" ] && break
    sleep 0.1
done
curl -s "http://127.0.0.1:$port/metrics" | grep -c '^kestrun_up{.*} 1$' | grep -qx "$count" ||
    { echo "node_exporter does not serve all $count servers up" >&2; exit 1; }
before=$(cpu_ticks "$node")
start=$(date +%s.%N)
read -r median p99 < <(load "http://127.0.0.1:$port/metrics")
after=$(cpu_ticks "$node")
end=$(date +%s.%N)
echo "scrape latency: median $median ms, p99 $p99 ms"
awk -v t=$((after - before)) -v hz="$ticks" -v s="$start" -v e="$end" -v i="$interval" \
    'BEGIN { printf "node_exporter CPU per interval (serving): %.3f s\n", t / hz / ((e - s) / i) }'
awk '{ cpu += $2 + $3; if ($4 > mem) mem = $4; n++ }
    END { printf "kestrun-query per round: %.3f s CPU (mean of %d), largest RSS %d KiB\n", cpu / n, n, mem }' \
    "$work/rounds.txt"
echo "node_exporter RSS: $(rss "$node") KiB"
kill "${pids[@]:1}" 2>/dev/null || true
wait "${pids[@]:1}" 2>/dev/null || true
pids=("${pids[0]}")

[ -x "$exporter" ] || { echo "== $exporter not built: no kestrun-exporter figures =="; exit 0; }
echo "== kestrun-exporter, interval ${interval} s, $count servers =="
port=$(free_tcp_port)
"$exporter" --servers "$work/servers.txt" --interval "$interval" \
    --web.listen-address "127.0.0.1:$port" >"$work/exporter.log" 2>&1 &
exp=$!
pids+=("$exp")
for _ in $(seq 300); do
    up=$(curl -s "http://127.0.0.1:$port/metrics" | grep -c '^kestrun_up{.*} 1$' || true)
    [ "$up" = "$count" ] && break
    sleep 0.1
done
[ "$up" = "$count" ] || { echo "kestrun-exporter serves $up of $count servers up" >&2; cat "$work/exporter.log" >&2; exit 1; }
before=$(cpu_ticks "$exp")
start=$(date +%s.%N)
read -r median p99 < <(load "http://127.0.0.1:$port/metrics")
after=$(cpu_ticks "$exp")
end=$(date +%s.%N)
echo "scrape latency: median $median ms, p99 $p99 ms"
awk -v t=$((after - before)) -v hz="$ticks" -v s="$start" -v e="$end" -v i="$interval" \
    'BEGIN { printf "kestrun-exporter CPU per interval (asking and serving): %.3f s\n", t / hz / ((e - s) / i) }'
echo "kestrun-exporter RSS: $(rss "$exp") KiB"
