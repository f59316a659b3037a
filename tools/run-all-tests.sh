#!/usr/bin/env bash
# Checks the formatting, then builds Glimmora and runs every test: the unit,
# soak and end-to-end tests of the Linux build, the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, a minute of fuzzing the mask decoder, the
# program under valgrind, and the Windows executable and unit tests under
# Wine. Stops at the first failing stage.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
jobs=${GLIMMORA_JOBS:-2}

stage() { printf '\n==== %s ====\n' "$*"; }

stage "Formatting"
tools/check-format.sh

stage "Linux build and tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DGLIMMORA_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

stage "The program under valgrind"
tools/valgrind-check.sh build/glimmora

stage "AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DGLIMMORA_SANITIZE=ON -DGLIMMORA_WERROR=ON
cmake --build build-sanitize -j "$jobs"
# Any report ends the process with a failing status; the end-to-end tests
# also collect the program's reports (tests/e2e/lib.sh). Leaks are suppressed
# only inside the GL driver and the X, SDL and font libraries.
ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=1:detect_stack_use_after_return=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS="suppressions=$repo/tools/sanitizers/lsan.supp:print_suppressions=0" \
    ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

stage "Mask decoder fuzzing (60 s)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DGLIMMORA_FUZZ=ON -DGLIMMORA_TESTS=OFF -DGLIMMORA_WERROR=ON
cmake --build build-fuzz -j "$jobs" --target glimmora-mask-fuzzer
tools/fuzz-masks.sh build-fuzz/fuzz/glimmora-mask-fuzzer 60

if [ -x tools/windows/run-wine-tests.sh ]; then
    stage "Windows executable under Wine"
    tools/windows/build.sh build-windows
    tools/windows/run-wine-tests.sh build-windows
fi
