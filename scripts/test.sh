#!/usr/bin/env bash
# Sets up the machine, builds from scratch with warnings as errors, and runs every test twice:
# once in a normal build and once under the address and undefined-behaviour sanitizers.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
# The tests that ctest starts inherit the runtime folder.
source "$here/scripts/lib/runtime-dir.sh"

"$here/scripts/setup-deps.sh"

export QT_QPA_PLATFORM=offscreen

echo "== include layers"
"$here/scripts/check-layers.sh"

echo "== build (warnings as errors)"
"$here/scripts/build.sh" build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTW_WERROR=ON
echo "== tests"
ctest --test-dir build/release --output-on-failure -j "$(nproc)"

echo "== the installed programs as a user runs them, on a virtual X server"
"$here/scripts/e2e-screens.sh" build/release build/release/e2e-screens
"$here/scripts/package-test.sh" build/release

echo "== sanitizer build (address, undefined)"
"$here/scripts/build.sh" build/asan -DCMAKE_BUILD_TYPE=Debug -DTW_WERROR=ON -DTW_SANITIZE=ON
echo "== tests under the sanitizers"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/asan --output-on-failure -j "$(nproc)"

echo "== all tests passed"
