#!/usr/bin/env bash
# Checks the formatting, then builds Glimmora and runs every test: the unit,
# soak and end-to-end tests of the Linux build, the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, the build with Debian 13's compilers and
# libraries and the tests of its desktops (in a Debian 13 root, made on the
# first run and kept), a minute of fuzzing the mask decoder, the
# program under valgrind, the Windows executable and unit tests under
# Wine, the release's files made by tools/release.sh, and the web page in
# headless Chromium (its tools installed first). Stops at the first failing
# stage.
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
# also collect the program's reports (tests/toolbox.sh). Leaks are suppressed
# only inside the GL driver and the X, SDL and font libraries. The leak
# checker does not follow glibc's dynamic thread-local blocks itself
# (intercept_tls_get_addr=0): it took a stale entry of them for a range to
# scan and crashed as the hack ended under the screen-saver daemon; the
# blocks are still found through glibc's own pointers to them, as heap
# blocks.
sanitized_ctest() {
    ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS="suppressions=$repo/tools/sanitizers/lsan.supp:print_suppressions=0" \
        ctest --test-dir build-sanitize --output-on-failure "$@"
}
# Now and then the leak checker's own thread tracer crashes as a process
# ends ("Tracer caught signal 11", a fault of the sanitizer's runtime, not a
# report). Only then are the failed tests run once more, and they must pass.
sanitizerLog=build-sanitize/ctest-output.log
status=0
sanitized_ctest -j "$jobs" 2>&1 | tee "$sanitizerLog" || status=$?
if ((status != 0)); then
    grep -q 'Tracer caught signal' "$sanitizerLog" || exit "$status"
    echo "The leak checker's tracer crashed; the failed tests once more:"
    sanitized_ctest --rerun-failed
fi

stage "Debian 13: the build, the unit tests and the desktops' tests"
tools/debian13/test.sh "$jobs"

stage "Mask decoder fuzzing (60 s)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DGLIMMORA_FUZZ=ON -DGLIMMORA_TESTS=OFF -DGLIMMORA_WERROR=ON
cmake --build build-fuzz -j "$jobs" --target glimmora-mask-fuzzer
tools/fuzz-masks.sh build-fuzz/fuzz/glimmora-mask-fuzzer 60

if [ -x tools/windows/build.sh ]; then
    stage "Windows executable under Wine"
    tools/windows/build.sh build-windows
    # ctest runs the Windows tests on this host (tests/WindowsTests.cmake),
    # one at a time, in one Wine prefix.
    status=0
    rm -f build-windows/windows-tests.xml
    ctest --test-dir build-windows --output-on-failure --output-junit windows-tests.xml || status=$?
    # The tests themselves, named windows.*, without the Wine prefix's
    # making and removal around them.
    results=$(grep -o '<testcase name="windows\.[^"]*"[^>]*' build-windows/windows-tests.xml || true)
    total=$(grep -c . <<<"$results" || true)
    passed=$(grep -c 'status="run"' <<<"$results" || true)
    echo "Windows: $passed passed, $((total - passed)) failed"
    ((status == 0 && total > 0 && passed == total)) || exit 1
fi

stage "Release files"
# Built afresh from the commit in a folder of their own; the static Windows
# libraries of the stage above are reused, since they are built the same
# way wherever they are built.
windowsDeps=()
[[ -f build-windows/deps/prefix/.complete ]] && windowsDeps=(--windows-deps build-windows/deps)
tests/release/test_release.sh "${windowsDeps[@]}"

if [ -x tools/web/build.sh ]; then
    stage "Web page in headless Chromium"
    tools/web/install-deps.sh
    tools/web/build.sh build-web
    /usr/bin/python3 tests/web/page_test.py build-web
fi
