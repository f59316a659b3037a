#!/usr/bin/env bash
# Runs the Windows tests after tools/windows/build.sh: the imports and
# resources of glimmora.exe and glimmora.scr, the cross-built unit tests, the
# program and its screen saver modes under Wine on Xvfb, and the check that
# fetching the library sources leaves /etc/apt alone. Prints "N passed,
# N failed" and fails if any test did.
#
#   run-wine-tests.sh [BUILD_DIR]     (default: build-windows)
# GLIMMORA_WINDOWS_EXE may name another glimmora.exe to test.
set -uo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(realpath "${1:-$repo/build-windows}")
exe=${GLIMMORA_WINDOWS_EXE:-$build/glimmora.exe}
saver=$build/glimmora.scr
unitTests=$build/tests/glimmora_tests.exe
saverHost=$build/tests/glimmora_saver_host.exe
tests=$repo/tests/windows

for needed in "$exe" "$saver" "$unitTests" "$saverHost"; do
  if [[ ! -f $needed ]]; then
    echo "missing $needed: run tools/windows/build.sh first" >&2
    exit 1
  fi
done

# One Wine prefix for all the tests: making it is the slow part.
WINEPREFIX=$(mktemp -d /tmp/glimmora-wine.XXXXXX)
export WINEPREFIX WINEDEBUG=-all
trap 'wineserver -k 2>/dev/null; rm -rf "$WINEPREFIX"' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1 && wineserver -w

passed=0
failed=0
failedNames=()
runTest() {
  local name=$1
  shift
  echo "=== $name"
  if timeout 900 bash "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    failedNames+=("$name")
  fi
}

runTest "imports and resources" "$tests/test_exe_resources.sh" "$exe"
runTest "imports and resources of glimmora.scr" "$tests/test_exe_resources.sh" "$saver"
runTest "unit tests under Wine" "$tests/test_unit_tests_under_wine.sh" "$unitTests"
runTest "glimmora.exe under Wine" "$tests/test_exe_under_wine.sh" "$exe"
runTest "glimmora.scr /s" "$tests/test_saver_full_screen.sh" "$saver" "$saverHost"
runTest "glimmora.scr /p" "$tests/test_saver_preview.sh" "$saver" "$saverHost"
runTest "glimmora.scr settings" "$tests/test_saver_settings.sh" "$saver" "$saverHost"
runTest "glimmora.scr arguments" "$tests/test_saver_arguments.sh" "$saver" "$exe" "$saverHost"
runTest "/etc/apt untouched by the source fetch" "$tests/test_apt_untouched.sh"

echo "Windows: $passed passed, $failed failed"
((failed == 0)) || {
  printf 'failed: %s\n' "${failedNames[@]}"
  exit 1
}
