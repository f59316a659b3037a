#!/usr/bin/env bash
# The window's life on a 1024 x 768 X server: full screen first, F1 to a
# decorated window with a 1016 x 704 client area, F1 back to full screen with
# a new scene; Escape, the window manager's close (Alt+F4 with openbox, which
# sends WM_DELETE_WINDOW) and Alt+F4 without a window manager all end the
# program with exit code 0.
set -u
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"

expect_geometry() {
    local id=$1 expected=$2 what=$3 actual
    actual=$(window_geometry "$id")
    [[ "$actual" == "$expected" ]] || fail "$what: window geometry $actual, expected $expected"
}

# Frames are being drawn: the process keeps using the processor.
expect_drawing() {
    frames_running || fail "$1: no frames drawn"
}

expect_exit_zero() {
    local code
    wait_for_exit "$PROGRAM_PID" 20
    code=$?
    ((code == 124)) && fail "$1: the program did not end"
    ((code == 0)) || fail "$1: exit code $code"
}

# Toggling both ways, then Escape.
start_xvfb
start_program "$PROGRAM"
fullscreen=$(wait_for_window '^Glimmora$' 20) || fail "no window appeared"
expect_geometry "$fullscreen" "1024x768+0+0" "full screen"
expect_drawing "full screen"

send_keys "$fullscreen" F1
windowed=$(wait_for_new_window '^Glimmora$' "$fullscreen" 20) || fail "F1 made no new window"
expect_geometry "$windowed" "1016x704+8+31" "windowed"
expect_drawing "windowed"

send_keys "$windowed" F1
again=$(wait_for_new_window '^Glimmora$' "$windowed" 20) || fail "second F1 made no new window"
expect_geometry "$again" "1024x768+0+0" "full screen again"
expect_drawing "full screen again"

send_keys "$again" Escape
expect_exit_zero "Escape"
[[ -s "$WORK_DIR/stderr" ]] && fail "unexpected output on standard error"

# Alt+F4 reaching the window itself (no window manager): a system key that
# closes the window as on Windows.
start_program "$PROGRAM"
window=$(wait_for_window '^Glimmora$' 20) || fail "no window for Alt+F4"
send_keys "$window" alt+F4
expect_exit_zero "Alt+F4 without a window manager"
stop_xvfb

# The window manager's close request (WM_DELETE_WINDOW), in a decorated window.
start_xvfb
start_openbox
start_program "$PROGRAM"
fullscreen=$(wait_for_window '^Glimmora$' 20) || fail "no window under openbox"
send_keys "$fullscreen" F1
windowed=$(wait_for_new_window '^Glimmora$' "$fullscreen" 20) || fail "F1 under openbox"
[[ $(window_geometry "$windowed") == 1016x704+* ]] ||
    fail "windowed under openbox: client area $(window_geometry "$windowed")"
expect_drawing "windowed under openbox"
xdotool windowactivate --sync "$windowed" 2>/dev/null
xdotool key alt+F4
expect_exit_zero "window manager close"
echo "PASS"
