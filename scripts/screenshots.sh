#!/usr/bin/env bash
# Takes the README's screenshots: Kestrun under Xvfb against the bundled test server, driven with
# xdotool as a user would. Needs xvfb, xdotool and imagemagick. Writes docs/screenshots/*.png.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=docs/screenshots
mkdir -p "$out"
work=$(mktemp -d)
cp "$build/gui/Kestrun" "$work/Kestrun" # a folder of its own: no settings file beside it

export DISPLAY=:$((80 + RANDOM % 9))
Xvfb "$DISPLAY" -screen 0 1000x820x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
KESTRUN_TESTSERVER_PASSWORD=secret "$build/tools/testserver/kestrun-testserver" --game q3 --port 27960 >/dev/null &
server=$!
trap 'kill "$app" "$server" "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
sleep 1

"$work/Kestrun" 2>/dev/null &
app=$!
window=$(xdotool search --sync --onlyvisible --name '^Kestrun 1.02$' | head -1)
eval "$(xdotool getwindowgeometry --shell "$window")" # X, Y, WIDTH, HEIGHT

# Points in the window's client area, in pixels of this font's dialog units (7 x 14 per 4 x 8).
click() { xdotool mousemove $((X + $1)) $((Y + $2)) click "${3:-1}"; sleep "${4:-0.6}"; }
shot() { import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" "$out/$1.png"; }

click 400 24 # the address field
xdotool type --delay 15 '127.0.0.1:27960:Q3:secret'
xdotool key Return
sleep 1
shot main-window

click 626 385 # "rcon Status"
sleep 0.5
shot console

click 492 385 # "Get Console Variables"
shot console-variables

click 60 184 1 0.3 # the sv_hostname row of the list, then a right click on it
click 60 184 3 1
shot change-key
xdotool key Escape
sleep 0.5

click 430 134 3 1 # a right click on the first player: the pop-up menu
shot player-menu
xdotool key Escape
sleep 0.3

click 177 77 # "Auto-update every"
click 340 71 # the interval's up arrow
shot auto-update
echo "screenshots in $out"
