#!/usr/bin/env bash
# The Windows executable under Wine on a 1024 x 768 X server: it opens full
# screen and draws, P writes a snapshot with its three text chunks, F1 goes to
# a window and back, and Escape ends it with exit code 0.
#
#   test_exe_under_wine.sh PATH/TO/glimmora.exe
set -uo pipefail

exe=$(realpath "${1:?usage: $0 glimmora.exe}")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/wine_session.sh"

begin_wine_session
start_program wine "$exe"

ended_early() {
        wait "$PROGRAM_PID"
        fail "the program ended early with exit code $? (log: $(tail -n 3 "$WORK_DIR/stderr"))"
}

# True when a visible Glimmora window covers the screen (fullscreen) or has
# the 1016 x 704 client area of the windowed mode; sets found_window to its id
# and geometry. Fails the test if the program has ended.
found_window=
window_is() {
    local mode=$1 id geometry=
    program_running || ended_early
    id=$(window_titled Glimmora)
    [[ -n $id ]] && geometry=$(window_geometry "$id")
    found_window="$id $geometry"
    [[ $mode == fullscreen && $geometry == 1024x768+0+0 ]] ||
        [[ $mode == windowed && $geometry == 1016x704+* ]]
}

# On a loaded machine a key sent just after a new Wine window appeared was
# seen to have no effect at all, so a key whose effect has not shown after
# 20 s is pressed again.
press_until() {
    local key=$1 attempt
    shift
    for attempt in 1 2 3; do
        send_keys_to Glimmora "$key"
        wait_for 20 "$@" && return 0
        echo "no effect of $key yet (attempt $attempt)"
    done
    return 1
}

snapshot_complete() {
    [[ -f $1 ]] && tail -c 12 "$1" | grep -q IEND
}

program_ended() {
    ! program_running
}

wait_for 60 window_is fullscreen || fail "no full-screen Glimmora window (last seen: $found_window)"
echo "full screen: $found_window"

snapshot=$WORK_DIR/snap_1024_x_768_1.png
press_until p snapshot_complete "$snapshot" || fail "P wrote no snap_1024_x_768_1.png ($(ls "$WORK_DIR"))"
python3 "$here/snapshot_check.py" "$snapshot" 1024 768 || fail "the snapshot is not a drawn frame"

press_until F1 window_is windowed || fail "F1 gave no 1016 x 704 window (last seen: $found_window)"
echo "windowed: $found_window"
press_until F1 window_is fullscreen || fail "F1 gave no full-screen window again (last seen: $found_window)"
echo "full screen again: $found_window"

press_until Escape program_ended || fail "Escape did not end the program"
wait "$PROGRAM_PID"
status=$?
[[ $status == 0 ]] || fail "exit code $status after Escape"
echo "PASS: full screen, snapshot, F1 to a window and back, Escape with exit code 0"
