#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages that building and testing Kestrun need, and only those that are
# missing, so that running it again costs nothing. Uses sudo when not run as root.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config binutils  # the build
    nettle-dev                                 # libkestrun: HMAC-MD4 for DarkPlaces' secure rcon
    libgtest-dev libbenchmark-dev              # tests and benchmarks
    clang libclang-rt-14-dev                   # fuzzing (libFuzzer) and sanitizers
    clang-format                               # the house style check
    qt6-base-dev qtkeychain-qt6-dev            # the window program
    qcoro-qt6-dev                              # its handlers' coroutines
    qt6-base-private-dev                       # tests: accessibility switched on offscreen
    qt6-charts-dev libqt6opengl6-dev           # the history graph (Qt Charts needs Qt OpenGL's CMake files)
    nlohmann-json3-dev                         # reading JSON in the tests
    libsecret-1-0                              # loaded by QtKeychain at run time, undeclared
    fonts-dejavu-core                          # the dialog font
    gnome-keyring dbus libsecret-tools         # a real secret service for the tests
    desktop-file-utils                         # checks the desktop entry
    appstream                                  # checks the AppStream metainfo
    prometheus                                 # promtool checks kestrun-query's text format
    libmicrohttpd-dev                          # kestrun-exporter's HTTP server
    libsqlite3-dev                             # the history's file
    systemd                                    # systemd-analyze checks the exporter's unit
    openarena-server mvdsv ktx nexuiz-server   # real game servers for tests/real-servers
)

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ $status == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
