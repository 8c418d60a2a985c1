#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything and runs every test, exactly as CI does:
#   1. the whole project with warnings as errors, and its tests;
#   2. the library, the test server and their tests with AddressSanitizer + UndefinedBehaviorSanitizer;
#   3. the parsers' libFuzzer targets for a bounded time each, when clang is there.
# Installs the packages it needs first. Build trees: build/, build-asan/, build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)
summary=$(mktemp)
trap 'rm -f "$summary"' EXIT

run_ctest() {
    local dir=$1
    shift
    local log
    log=$(mktemp)
    local status=0
    ctest --test-dir "$dir" --output-on-failure --timeout 300 -j "$jobs" "$@" | tee "$log" || status=$?
    grep -E 'tests passed, [0-9]+ tests? failed out of' "$log" >>"$summary" || true
    rm -f "$log"
    return "$status"
}

echo "== Build and test =="
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUN_WERROR=ON
cmake --build build -j "$jobs"
failed=0
run_ctest build || failed=1

echo "== AddressSanitizer + UndefinedBehaviorSanitizer =="
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTRUN_WERROR=ON -DKESTRUN_SANITIZE=ON
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    run_ctest build-asan || failed=1

if command -v clang++ >/dev/null; then
    echo "== Fuzzing (${KESTRUN_FUZZ_SECONDS:-30} s a target) =="
    cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
        -DKESTRUN_FUZZ=ON -DKESTRUN_FUZZ_SECONDS="${KESTRUN_FUZZ_SECONDS:-30}"
    cmake --build build-fuzz -j "$jobs"
    run_ctest build-fuzz || failed=1
else
    echo "== Fuzzing skipped: no clang++ =="
fi

# ctest's closing line reads "100% tests passed, 0 tests failed out of 35".
passed=$(awk '{ total += $NF - $4 } END { print total + 0 }' "$summary")
failures=$(awk '{ total += $4 } END { print total + 0 }' "$summary")
echo
echo "Total: $passed passed, $failures failed"
exit "$failed"
