#!/usr/bin/env bash
# Thousands of key-downs arrive faster than frames are drawn (arrows past
# both ends of their range, the glow, mirror and pattern keys, the overlay):
# the program takes them all between frames, keeps drawing, writes a
# snapshot afterwards and ends on Escape with exit code 0 and nothing on
# standard error.
set -u
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"

start_xvfb 320x240x24
start_program "$PROGRAM"
window=$(wait_for_window '^Glimmora$' 20) || fail "no window appeared"
frames_running || fail "no frames before the flood"

keys=()
for ((i = 0; i < 600; i++)); do keys+=(Right Right Right Down t m s Up 8 Left); done
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
started=$SECONDS
xdotool key --delay 0 "${keys[@]}" Right Right Right Right
echo "${#keys[@]} keys sent in $((SECONDS - started)) s"
kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program ended during the flood"
frames_running || fail "no frames after the flood"

send_keys "$window" p
wait_for_file "snap_320_x_240_*.png" 30 >/dev/null || fail "no snapshot after the flood: $(ls)"
send_keys "$window" Escape
wait_for_exit "$PROGRAM_PID" 30
code=$?
((code == 0)) || fail "exit code $code after the flood"
[[ -s "$WORK_DIR/stderr" ]] && fail "unexpected output on standard error"
echo "PASS"
