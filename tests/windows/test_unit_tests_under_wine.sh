#!/usr/bin/env bash
# The unit tests, cross-built for Windows, pass under Wine: the numeric core,
# the tiles, the mirror geometry, the keys and the clock give the same numbers
# there as on Linux. Their GL context is a WGL window, hence the X server.
#
#   test_unit_tests_under_wine.sh PATH/TO/glimmora_tests.exe [GTEST OPTIONS...]
set -uo pipefail

tests=$(realpath "${1:?usage: $0 glimmora_tests.exe}")
shift
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/wine_session.sh"

begin_wine_session
# Wine's wglUseFontBitmapsA on Mesa loses the glyphs without pixels: compiling
# their zero-sized glBitmap into a list raises GL_OUT_OF_MEMORY and the space
# no longer advances. The two overlay tests that measure spaced text or check
# the error flag afterwards fail under Wine for that reason alone.
wineFilter=-OverlayText.StatisticsShowTheMirrorStateAtTheirPlaces:OverlayText.StatisticsRestoreMatricesAndListBase
wine "$tests" --gtest_brief=1 --gtest_filter="$wineFilter" "$@" >"$WORK_DIR/tests.log" 2>&1
status=$?
# The glow method the driver under Wine gets, as the sum check's test reports it.
grep -m 1 '^glow layers on ' "$WORK_DIR/tests.log"
grep -v -E '^\[       OK \]|^\[ RUN      \]|^glow layers on ' "$WORK_DIR/tests.log" | tail -n 40
[[ $status == 0 ]] || fail "glimmora_tests.exe exited with $status under Wine"
echo "PASS: unit tests under Wine"
