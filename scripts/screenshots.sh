#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the README's screenshots: Kestrun under Xvfb against the bundled test server, driven with
# xdotool from the keyboard as a user would (Tab reaches every control in the window's order, so
# no click depends on where a control stands). Needs xvfb, xdotool and imagemagick; the dark shot
# needs Qt's GTK platform theme (qt6-gtk-platformtheme). Writes docs/screenshots/*.png.
#   scripts/screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=docs/screenshots
mkdir -p "$out"
work=$(mktemp -d)
cp "$build/gui/Kestrun" "$work/Kestrun" # a folder of its own: no settings file beside it
server=$build/tools/testserver/kestrun-testserver
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT

# The window's tab stops, counted from the address field.
tabs_to() {
    local stops=(address port stats type defaultport alwayscvars autoupdate watch filter keys
                 players password cvars status console command send)
    for i in "${!stops[@]}"; do [[ ${stops[$i]} == "$1" ]] && echo "$i" && return; done
}

# display NUMBER WIDTHxHEIGHT: a fresh X server for the shots that follow.
display() {
    export DISPLAY=:$1
    Xvfb "$DISPLAY" -screen 0 "$2x24" -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    sleep 1
}

# serve GAME PORT [OPTIONS...]: a test server with rcon password "secret".
serve() {
    "$server" --game "$1" --port "$2" --rcon-password secret "${@:3}" >/dev/null &
    pids+=($!)
}

# start [ENV...]: Kestrun with an empty history; sets $window and its geometry.
start() {
    env "$@" "$work/Kestrun" 2>/dev/null &
    app=$!
    pids+=("$app")
    window=$(xdotool search --sync --onlyvisible --name '^Kestrun 1.02$' | head -1)
    sleep 0.5
    geometry
    xdotool mousemove $((X + WIDTH / 2)) $((Y + 20)) # the keys go where the pointer is
}
geometry() { eval "$(xdotool getwindowgeometry --shell "$window")"; } # X, Y, WIDTH, HEIGHT
stop() { kill "$app"; wait "$app" 2>/dev/null || true; }
shot() { sleep "${2:-0.6}"; geometry; import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" "$out/$1.png"; }

# query ENTRY: types a server entry into the focused address field and asks for its status.
query() { xdotool type --delay 15 "$1"; xdotool key Return; sleep 1; }
# press STOP [KEYS...]: from the address field to a control, then the keys there.
press() {
    xdotool key --delay 40 --repeat "$(tabs_to "$1")" Tab
    shift
    [[ $# -gt 0 ]] && xdotool key --delay 150 "$@"
    return 0
}
home() { xdotool key --delay 40 --repeat "$(tabs_to "$1")" shift+Tab; } # back to the address field

display $((80 + RANDOM % 9)) 1280x800
serve q3 27960                   # the demo: players and host name with colour codes
serve q3 27961 --players 32      # a full server
serve qw 27500                   # QuakeWorld, for its console

# The smallest window, and the whole screen, with 32 players.
start
query 127.0.0.1:27961:Q3:secret
shot main-window
# Xvfb has no window manager to maximize the window; this makes it as big as the screen.
xdotool windowmove "$window" 0 0 windowsize "$window" 1280 800
shot maximized
stop

# The walkthrough, on the demo server.
start
query 127.0.0.1:27960:Q3:secret
press status space
shot console 1
home status
press cvars space
shot console-variables 1
home cvars
press filter s v underscore           # the filter narrows the variables as it is typed
shot console-variables-filtered 1
xdotool key ctrl+a BackSpace
home filter
press keys Home s v underscore h Return # type-ahead finds sv_hostname; Enter edits it
shot change-key
xdotool key Escape
sleep 0.5
home keys
press players Home Menu        # the current player's menu
shot player-menu
xdotool key Escape
sleep 0.3
home players
press autoupdate space Tab Up Up Up
shot auto-update
stop

# The Bans and Maps views, beside the window, on a DarkPlaces server (timed bans, both ways of
# changing the map): each shot is of the view alone.
view_shot() {
    local view
    view=$(xdotool search --sync --onlyvisible --name "$2" | head -1)
    sleep 1.5
    eval "$(xdotool getwindowgeometry --shell "$view")"
    import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" "$out/$1.png"
}
serve dp 26001
start
query 127.0.0.1:26001:DP:secret
press command                             # two bans for the list to show, typed as commands
xdotool type --delay 15 "sv_cmd ban 10.9.8.7 600"
xdotool key Return
sleep 1.5
xdotool key ctrl+a
xdotool type --delay 15 "sv_cmd ban 192.0.2 86400"
xdotool key Return
sleep 1.5
xdotool key ctrl+b
view_shot bans '^Bans on'
xdotool key Escape
xdotool windowfocus --sync "$window" # no window manager gives the focus back
xdotool key ctrl+m
sleep 1.5
xdotool type --delay 40 ba                # the list keeps the maps whose names hold "ba"
view_shot maps '^Maps on'
xdotool key Escape
stop

# QuakeWorld's console: gold digits and brackets as the game draws them, the command echoed.
# "Always console vars" and "Get Console Variables" are greyed for QuakeWorld, so Tab passes them:
# the stop counted as the password's is "rcon Status" here, and the one counted as "Get Console
# Variables"' is the console.
start
query 127.0.0.1:27500:QW:secret
press password space           # "rcon Status"
sleep 1
home password
press cvars ctrl+Home          # the console: back to the top of the output, the server's line
                               # and the echo
shot console-quakeworld
stop

# A dark desktop: the window takes the platform's palette, and the names stay readable.
start QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark
query 127.0.0.1:27960:Q3:secret
shot dark
stop

# The Servers tab: a dozen watched servers of every game, in groups, one of them gone.
"$server" --game q3 --ports 27970-27974 --rcon-password secret >/dev/null &
pids+=($!)
serve q3 27962 --players 12      # full
serve q2 27910
serve dp 26000
cat >"$work/Kestrun.INI" <<'INI'
[watched]
0=127.0.0.1:27960:Q3;;Arena
1=127.0.0.1:27961:Q3;Big%20Arena;Arena
2=127.0.0.1:27962:Q3;Full%20House;Arena
3=127.0.0.1:27970:Q3;;Clan%20wars
4=127.0.0.1:27971:Q3;;Clan%20wars
5=127.0.0.1:27972:Q3;;Clan%20wars
6=127.0.0.1:27973:Q3;;Clan%20wars
7=127.0.0.1:27974:Q3;;Clan%20wars
8=127.0.0.1:27500:QW;;Old%20school
9=127.0.0.1:27910:Q2;;Old%20school
10=127.0.0.1:26000:DP;;Nexuiz
11=127.0.0.1:27999:Q3;Retired%20box;Arena
INI
start
xdotool key ctrl+2
shot servers 3
stop
rm -f "$work/Kestrun.INI"

# Twice the scale, on a screen to match.
display $((90 + RANDOM % 9)) 2000x1400
start QT_SCALE_FACTOR=2
query 127.0.0.1:27960:Q3:secret
shot scale-2
stop
echo "screenshots in $out"
