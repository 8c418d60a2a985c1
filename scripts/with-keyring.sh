#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command inside a private D-Bus session with an unlocked GNOME Keyring of its own, in a
# throw-away home folder, so that the secret-store tests never see the user's keyring:
#   scripts/with-keyring.sh COMMAND [ARGUMENT...]
# Exits with the command's status. Needs dbus-run-session (dbus) and gnome-keyring-daemon.
set -euo pipefail

if [[ $# -eq 0 ]]; then
    echo "usage: $0 COMMAND [ARGUMENT...]" >&2
    exit 2
fi

if [[ -z ${KESTRUN_KEYRING_SESSION:-} ]]; then
    KESTRUN_KEYRING_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi
unset KESTRUN_KEYRING_SESSION

home=$(mktemp -d)
runtime=$(mktemp -d)
daemon=

# The daemon leaves with the bus, but it might still be writing into the home folder then, so it is
# stopped and awaited before the folders go.
# shellcheck disable=SC2317 # called by the trap
cleanup() {
    if [[ -n $daemon ]]; then
        kill "$daemon" 2>/dev/null || true
        for _ in $(seq 50); do
            state=$(awk '{ print $3 }' "/proc/$daemon/stat" 2>/dev/null || true)
            [[ -z $state || $state == Z ]] && break
            sleep 0.1
        done
    fi
    rm -rf "$home" "$runtime"
}
trap cleanup EXIT

chmod 700 "$runtime"
export HOME=$home XDG_RUNTIME_DIR=$runtime
export KESTRUN_PRIVATE_KEYRING=1 # the tests that write to a keyring ask for this one
unset DISPLAY WAYLAND_DISPLAY # an unlock prompt would wait for a person

# Started here rather than by D-Bus activation, which would not get this HOME; the password on
# standard input creates the login keyring and unlocks it.
printf %s kestrun-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null

for _ in $(seq 50); do
    daemon=$(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets 2>/dev/null |
        awk '{ print $2 }') && [[ -n $daemon ]] && break
    sleep 0.1
done
if [[ -z $daemon ]]; then
    echo "$0: the secret service did not come up" >&2
    exit 1
fi

status=0
"$@" || status=$?
exit "$status"
