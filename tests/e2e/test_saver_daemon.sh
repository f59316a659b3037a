#!/usr/bin/env bash
# Glimmora under the real screen-saver daemon: the project installed into a
# temporary prefix, the daemon (as an unprivileged user) runs only the
# installed hack with --root. Activating shows the kaleidoscope on the
# whole screen within 10 s (ten mirrored reflections: turned by 72 degrees
# it matches itself); a key press makes the daemon send SIGTERM, and the hack
# is gone within 2 s with exit code 0. Run with a HACK path as the fifth
# argument (after the four every end-to-end test takes), it tests that hack
# instead of installing the build (the package test uses this for the
# installed package).
set -u
source "$(dirname "$0")/saver_lib.sh"
e2e_setup "$@"
hack=${5:-}
saver_begin
start_xvfb

if [[ -z $hack ]]; then
    install_build_hack
    hack=$HACK
fi
[[ -x $hack ]] || fail "no hack at $hack"
start_daemon "$hack --root"

pid=$(activate_and_find_hack "$hack") || fail "no hack started: $(cat "$DAEMON_LOG")"
showLimit=$(($(time_limit_ms 10000 "$PROGRAM") / 1000))
wait_for_screen_figure 72 "$WORK_DIR/screen.png" "$showLimit" ||
    fail "no symmetric kaleidoscope on the screen within $showLimit s"
echo "screen: mean $("$PROBE" mean "$WORK_DIR/screen.png"), mismatch $("$PROBE" turn "$WORK_DIR/screen.png" 72) turned by 72 degrees"
[[ $("$X_HELPER" saver-state) == active ]] || fail "the hack suspended the X screen saver"

xdotool key space
elapsed=$(wait_for_end_ms "$pid" 10) || fail "the hack still runs 10 s after the key press"
limit=$(time_limit_ms 2000 "$PROGRAM")
((elapsed <= limit)) || fail "the hack took $elapsed ms to end (more than $limit)"
ending=$(hack_ending "$pid") || fail "the hack's end was not seen"
[[ $ending == "exit 0" ]] || fail "the hack ended with $ending"
grep -aq "killing pid $pid" "$DAEMON_LOG" || fail "the daemon did not stop the hack: $(cat "$DAEMON_LOG")"
complaints=$(daemon_complaints) && fail "the daemon complains: $complaints"
echo "key press: the hack ended with $ending after $elapsed ms"
[[ -z $(hack_pids "$hack") ]] || fail "a hack is left over"
echo "PASS"
