#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Auto-update every second and a console command every 1.5 s against a real OpenArena server
# (ioquake3: ten requests at once from an address, then one a second), for a minute unless told
# otherwise. The real-servers window test runs the same case for 20 seconds; this runs it as long
# as asked and prints its line: the commands sent, the changes of "Last refresh" seen and the
# failures (none is the aim).
#   bench/openarena-rate-limit.sh [BUILD_DIR] [SECONDS]      (needs openarena-server)
set -euo pipefail
build=${1:-build}
seconds=${2:-60}
test="$build/tests/real-servers/RealServerWindowTest"
[ -x "$test" ] || {
    echo "bench/openarena-rate-limit.sh needs $test: build the target RealServerWindowTest" >&2
    exit 1
}
KESTRUN_RATE_LIMIT_SECONDS=$seconds QT_QPA_PLATFORM=offscreen \
    "$test" autoUpdateAndCommandsKeepWithinOpenArenasLimit 2>&1 |
    grep -E '^(OpenArena, auto-update|PASS|FAIL|Totals)|Loc:|Actual|Expected'
