#!/usr/bin/env bash
# Builds Glimmora and runs every test: the unit and end-to-end tests of the
# Linux build, the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the Windows executable and unit tests under
# Wine. Stops at the first failing stage.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
jobs=${GLIMMORA_JOBS:-2}

stage() { printf '\n==== %s ====\n' "$*"; }

stage "Linux build and tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DGLIMMORA_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

stage "AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DGLIMMORA_SANITIZE=ON -DGLIMMORA_WERROR=ON
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

if [ -x tools/windows/run-wine-tests.sh ]; then
    stage "Windows executable under Wine"
    tools/windows/build.sh build-windows
    tools/windows/run-wine-tests.sh build-windows
fi
