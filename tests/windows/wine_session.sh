# shellcheck shell=bash
# The Windows tests' helpers, on top of tests/toolbox.sh: Wine in a prefix
# on an X server of the test's own. A test opens with:
#
#   set -uo pipefail
#   here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
#   source "$here/wine_session.sh"
#   begin_wine_session   # work folder, Xvfb at 1024 x 768, the Wine prefix
#
# The prefix is WINEPREFIX when it is set (ctest's fixture makes one for all
# the tests, tests/windows/wine_prefix.sh), else one of the test's own in its
# work folder.

[[ -n ${WINE_SESSION_LOADED:-} ]] && return 0
WINE_SESSION_LOADED=1
source "$(dirname "${BASH_SOURCE[0]}")/../toolbox.sh"

# Makes a Wine prefix in DIR (nothing when one is there already) and exports
# WINEPREFIX.
make_wine_prefix() {
    export WINEPREFIX=$1 WINEDEBUG=-all
    [[ -f $WINEPREFIX/system.reg ]] && return 0
    WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1 || fail "wineboot failed"
    wineserver -w
}

# Ends every Wine process of the prefix, with its wineserver.
stop_wine() {
    wineserver -k 2>/dev/null
    return 0
}

begin_wine_session() {
    begin_work_dir
    start_xvfb
    make_wine_prefix "${WINEPREFIX:-$WORK_DIR/wine-prefix}"
    on_cleanup stop_wine
}

# True while the program started with start_program runs.
program_running() {
    ! has_ended "$PROGRAM_PID"
}
