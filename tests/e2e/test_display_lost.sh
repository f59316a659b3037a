#!/usr/bin/env bash
# The X server goes away under the running program (killed, as when a remote
# session drops), while it draws full screen, windowed, or sleeps minimised:
# the program ends by itself within seconds, without hanging, and without a
# crash or a sanitizer report.
set -u
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"

for mode in fullscreen windowed minimised; do
    start_xvfb 640x480x24
    start_program "$PROGRAM"
    window=$(wait_for_window '^Glimmora$' 20) || fail "$mode: no window appeared"
    if [[ $mode == windowed ]]; then
        send_keys "$window" F1
        window=$(wait_for_new_window '^Glimmora$' "$window" 20) || fail "F1 made no new window"
    fi
    frames_running || fail "$mode: no frames before the display went away"
    if [[ $mode == minimised ]]; then
        xdotool windowunmap --sync "$window"
        wait_until_blocked || fail "the program did not settle while minimised"
    fi

    kill -KILL "$XVFB_PID"
    wait "$XVFB_PID" 2>/dev/null
    XVFB_PID=""
    started=$SECONDS
    wait_for_exit "$PROGRAM_PID" 10
    code=$?
    echo "$mode: exit code $code $((SECONDS - started)) s after the display went away"
    ((code == 124)) && fail "$mode: the program still runs 10 s after its display went away"
    ((code < 128)) || fail "$mode: the program died of signal $((code - 128))"
done
echo "PASS"
