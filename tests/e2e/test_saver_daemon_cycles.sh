#!/usr/bin/env bash
# Fifty activations and deactivations under the real screen-saver daemon:
# each cycle starts a new hack, which is drawing (every tenth cycle checks
# the screen) before the saver is deactivated and then ends with exit code 0;
# none is left running at the end, and the daemon never reports a hack that
# would not die.
set -u
source "$(dirname "$0")/saver_lib.sh"
e2e_setup "$@"
saver_begin
start_xvfb

install_build_hack
hack=$HACK
start_daemon "$hack --root"

cycles=50
previous=""
slowest=0
for ((cycle = 1; cycle <= cycles; cycle++)); do
    pid=$(activate_and_find_hack "$hack" "$previous") || fail "cycle $cycle: no hack started"
    # Every tenth cycle the screen is looked at; the others only wait for the
    # hack to sleep between frames. A hack starting on a loaded machine may
    # take a while.
    if ((cycle % 10 == 1)); then
        wait_for_screen_figure 72 "$WORK_DIR/screen.png" 30 ||
            fail "cycle $cycle: the hack draws nothing; the daemon says: $(tail -n 30 "$DAEMON_LOG")"
    else
        wait_for_frame_loop "$pid" 30 72 ||
            fail "cycle $cycle: hack $pid never reached its frames;" \
                "it ended with $(hack_ending "$pid" || echo "nothing yet");" \
                "the daemon says: $(tail -n 30 "$DAEMON_LOG")"
    fi
    as_saver_user xscreensaver-command -deactivate >/dev/null 2>&1 ||
        fail "cycle $cycle: the daemon refused to deactivate"
    elapsed=$(wait_for_end_ms "$pid" 10) || fail "cycle $cycle: hack $pid still runs 10 s later"
    ((elapsed > slowest)) && slowest=$elapsed
    ending=$(hack_ending "$pid") || fail "cycle $cycle: the end of hack $pid was not seen"
    [[ $ending == "exit 0" ]] ||
        fail "cycle $cycle: hack $pid ended with $ending; the daemon says: $(tail -n 30 "$DAEMON_LOG")"
    previous=$pid
done
left=$(hack_pids "$hack")
[[ -z $left ]] || fail "hacks left over: $left"
complaints=$(daemon_complaints) && fail "the daemon complains: $complaints"
echo "PASS ($cycles cycles, every hack ended with exit code 0, the slowest after $slowest ms)"
