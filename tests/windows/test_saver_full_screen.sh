#!/usr/bin/env bash
# glimmora.scr /s under Wine on a 1024 x 768 X server: one window titled as
# the saver over the whole screen draws the kaleidoscope, and it ends with
# exit code 0 within 2 s on a key (P, which writes no snapshot here), a mouse
# button, a mouse move of 50 pixels, and another window taking the
# activation; a move of one pixel and the system menu's Close leave it
# running. The window is a top-most popup tool window.
#
#   test_saver_full_screen.sh PATH/TO/glimmora.scr PATH/TO/glimmora_saver_host.exe
set -uo pipefail

saver=$(realpath "${1:?usage: $0 glimmora.scr glimmora_saver_host.exe}")
host=$(realpath "${2:?usage: $0 glimmora.scr glimmora_saver_host.exe}")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/saver_session.sh"

begin_wine_session
# Ends the running saver with ACTION... and checks exit code 0 within 2 s.
ends_within_2s() { saver_ends_within 2000 "$@"; }

focus_and_press() {
    send_keys_to "$title" "$1"
}

# Another program's window comes to the front and takes the activation; the
# time counts from when its window is on the screen, since starting a Wine
# process alone takes seconds.
other_window_shown() {
    [[ -n $(window_titled 'Saver host') ]]
}

other_window_activates() {
    wine "$host" window >"$WORK_DIR/other.log" 2>&1 &
    otherPid=$!
    track_pid "$otherPid"
    wait_for 60 other_window_shown || fail "the other window did not appear"
}

start_full_screen "$WORK_DIR/screen.ppm"
echo "window over the screen: $(window_geometry "$(window_titled "$title")")"
ends_within_2s "key P" focus_and_press p
[[ -z $(ls "$WORK_DIR"/snap_* 2>/dev/null) ]] || fail "P wrote a snapshot in the saver"

start_full_screen "$WORK_DIR/screen.ppm"
xdotool mousemove_relative 1 0
sleep 3
program_running || fail "a mouse move of one pixel ended the saver"
echo "one pixel: still running"
ends_within_2s "mouse move of 50 pixels" xdotool mousemove_relative 50 0

# The window's kind, and the system menu's Close refused.
start_full_screen "$WORK_DIR/screen.ppm"
styles=$(timeout 120 wine "$host" inspect "$title" 2>/dev/null | tr -d '\r')
echo "styles: $(echo $styles)"
grep -q -x 'popup topmost toolwindow' <<<"$styles" || fail "not a top-most popup tool window"
timeout 120 wine "$host" sysclose "$title" >/dev/null 2>&1 || fail "could not send SC_CLOSE"
sleep 3
program_running || fail "SC_CLOSE ended the saver"
echo "SC_CLOSE refused"
ends_within_2s "mouse button" xdotool click 1

start_full_screen "$WORK_DIR/screen.ppm"
otherPid=
other_window_activates
ends_within_2s "another window activated" true
kill "$otherPid" 2>/dev/null
echo "PASS: full screen draws and ends on a key, a button, a move and another window"
