#!/usr/bin/env bash
# Start-up to the first shown window: Kestrun with an empty history next to a bare Qt dialog,
# each started as a fresh process under one Xvfb display, timed from the start of the process to
# the moment its window is mapped. Prints each run's milliseconds, the medians and their ratio, and
# Kestrun's resident memory once its window shows.
#   bench/startup.sh [BUILD_DIR] [RUNS]      (needs xvfb and xdotool)
set -euo pipefail
build=${1:-build}
runs=${2:-15}
work=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT

# A copy of the program in a folder of its own, so that no settings file is beside it.
cp "$build/gui/Kestrun" "$work/Kestrun"
display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
export DISPLAY=$display

# Milliseconds from spawning $1 until a window named $2 is mapped; leaves the pid in $pid.
time_to_window() {
    local start end
    start=$(date +%s%N)
    "$1" >/dev/null 2>&1 &
    pid=$!
    xdotool search --sync --onlyvisible --name "$2" >/dev/null
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

kestrun=() bare=() rss=()
for ((i = 0; i < runs; ++i)); do
    kestrun+=("$(time_to_window "$work/Kestrun" '^Kestrun 1.02$')")
    rss+=("$(awk '/VmRSS/ { print $2 }' "/proc/$pid/status")")
    kill "$pid"; wait "$pid" 2>/dev/null || true
    bare+=("$(time_to_window "$build/bench/kestrun-bare-dialog" '^Bare dialog$')")
    kill "$pid"; wait "$pid" 2>/dev/null || true
done
k=$(printf '%s\n' "${kestrun[@]}" | median)
b=$(printf '%s\n' "${bare[@]}" | median)
r=$(printf '%s\n' "${rss[@]}" | median)
echo "Kestrun ms:     ${kestrun[*]}"
echo "bare dialog ms: ${bare[*]}"
echo "median start-up: Kestrun $k ms, bare dialog $b ms, ratio $(awk -v k="$k" -v b="$b" 'BEGIN { printf "%.2f", k / b }')"
echo "Kestrun resident memory once shown: median $((r / 1024)) MiB ($r KiB)"
