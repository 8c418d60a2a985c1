#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up to the first shown window: Kestrun with an empty history next to a bare Qt dialog,
# each started as a fresh process under one Xvfb display, timed from the start of the process to
# the moment its window is mapped. Prints each run's milliseconds, the medians and their ratio, and
# Kestrun's resident memory once its window shows.
#   bench/startup.sh [BUILD_DIR] [RUNS]      (needs xvfb and xdotool)
set -euo pipefail
build=${1:-build}
runs=${2:-15}
work=$(mktemp -d)
pid='' xvfb=''
trap 'kill $pid $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT

# A copy of the program in a folder of its own, so that no settings file is beside it.
cp "$build/gui/Kestrun" "$work/Kestrun"
# Xvfb takes a display number no other server holds, and writes it once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.05
done
[ -s "$work/display" ] || { echo "Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
DISPLAY=:$(head -1 "$work/display")
export DISPLAY

# Milliseconds from spawning a command until a window named $1 is mapped, into $elapsed; the process
# stays running as $pid. Ends the script with the program's output when it exits before its window
# shows, or none shows within 30 s.
time_to_window() {
    local name=$1 start end status=0
    shift
    start=$(date +%s%N)
    "$@" >"$work/program.log" 2>&1 &
    pid=$!
    # xdotool's own --sync looks only every half second; this looks every few milliseconds.
    until xdotool search --onlyvisible --name "$name" >/dev/null 2>&1; do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid" || status=$?
            pid=''
            echo "$1 ended (exit status $status) before its window showed:" >&2
            tail -20 "$work/program.log" >&2
            exit 1
        fi
        if (($(date +%s%N) - start > 30000000000)); then
            echo "$1 showed no window named '$name' within 30 s" >&2
            exit 1
        fi
        sleep 0.002
    done
    end=$(date +%s%N)
    elapsed=$(((end - start) / 1000000))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

kestrun=() bare=() button=() rss=()
for ((i = 0; i < runs; ++i)); do
    time_to_window '^Kestrun 1.02$' "$work/Kestrun"
    kestrun+=("$elapsed")
    rss+=("$(awk '/VmRSS/ { print $2 }' "/proc/$pid/status")")
    kill "$pid"; wait "$pid" 2>/dev/null || true; pid=''
    time_to_window '^Bare dialog$' "$build/bench/kestrun-bare-dialog"
    bare+=("$elapsed")
    kill "$pid"; wait "$pid" 2>/dev/null || true; pid=''
    time_to_window '^Bare dialog$' "$build/bench/kestrun-bare-dialog" --with-button
    button+=("$elapsed")
    kill "$pid"; wait "$pid" 2>/dev/null || true; pid=''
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
