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

# Milliseconds from spawning a command until a window named $2 is mapped, into $elapsed; the process
# stays running as $pid.
time_to_window() {
    local name=$1 start end
    shift
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 &
    pid=$!
    # xdotool's own --sync looks only every half second; this looks every few milliseconds.
    until xdotool search --onlyvisible --name "$name" >/dev/null 2>&1; do sleep 0.002; done
    end=$(date +%s%N)
    elapsed=$(((end - start) / 1000000))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

kestrun=() bare=() button=() rss=()
for ((i = 0; i < runs; ++i)); do
    time_to_window '^Kestrun 1.02$' "$work/Kestrun"
    kestrun+=("$elapsed")
    rss+=("$(awk '/VmRSS/ { print $2 }' "/proc/$pid/status")")
    kill "$pid"; wait "$pid" 2>/dev/null || true
    time_to_window '^Bare dialog$' "$build/bench/kestrun-bare-dialog"
    bare+=("$elapsed")
    kill "$pid"; wait "$pid" 2>/dev/null || true
    time_to_window '^Bare dialog$' "$build/bench/kestrun-bare-dialog" --with-button
    button+=("$elapsed")
    kill "$pid"; wait "$pid" 2>/dev/null || true
done
k=$(printf '%s\n' "${kestrun[@]}" | median)
b=$(printf '%s\n' "${bare[@]}" | median)
w=$(printf '%s\n' "${button[@]}" | median)
r=$(printf '%s\n' "${rss[@]}" | median)
echo "Kestrun ms:     ${kestrun[*]}"
echo "bare dialog ms: ${bare[*]}"
echo "with a button:  ${button[*]}"
echo "median start-up: Kestrun $k ms, bare dialog $b ms, ratio $(awk -v k="$k" -v b="$b" 'BEGIN { printf "%.2f", k / b }')"
echo "the dialog with one button: $w ms, Kestrun's ratio to it $(awk -v k="$k" -v w="$w" 'BEGIN { printf "%.2f", k / w }')"
echo "Kestrun resident memory once shown: median $((r / 1024)) MiB ($r KiB)"
