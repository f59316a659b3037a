#!/usr/bin/env bash
# A minimised (unmapped) window draws nothing and the program sleeps in the
# kernel; mapping it again resumes the frames, and a new client size reaches
# the scene (the snapshot's name carries the scene's size).
set -u
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"

start_xvfb
start_program "$PROGRAM"
window=$(wait_for_window '^Glimmora$' 20) || fail "no window appeared"
frames_running || fail "no frames before minimising"

xdotool windowunmap --sync "$window"
wait_until_blocked || fail "the program did not settle while minimised"
before=$(cpu_ticks "$PROGRAM_PID")
sleep 2 # the span over which the processor time is measured
idleTicks=$(($(cpu_ticks "$PROGRAM_PID") - before))
echo "processor time while minimised: $idleTicks ticks in 2 s"
((idleTicks <= 2)) || fail "busy while minimised ($idleTicks ticks in 2 s)"

xdotool windowmap --sync "$window"
frames_running || fail "no frames after restoring"

# A resize while shown, then minimise and restore: the scene has the new size.
xdotool windowsize --sync "$window" 800 600
xdotool windowunmap --sync "$window"
wait_until_blocked || fail "the program did not settle while minimised again"
xdotool windowmap --sync "$window"
frames_running || fail "no frames after the second restore"
send_keys "$window" p
wait_for_file "snap_800_x_600_*.png" 20 >/dev/null ||
    fail "no snapshot of the restored 800 x 600 scene: $(ls)"

send_keys "$window" Escape
wait_for_exit "$PROGRAM_PID" 20
code=$?
((code == 0)) || fail "exit code $code"
echo "PASS"
