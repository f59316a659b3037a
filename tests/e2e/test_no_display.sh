#!/usr/bin/env bash
# Without a display the window cannot be made: the program says so on
# standard error and ends with exit code 0 at once (no dialog, no waiting).
set -u
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"

started=$(now_ms)
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$PROGRAM" >"$WORK_DIR/stdout" 2>"$WORK_DIR/stderr" &
PROGRAM_PID=$!
track_pid "$PROGRAM_PID"
wait_for_exit "$PROGRAM_PID" 20
code=$?
elapsedMs=$(($(now_ms) - started))
echo "exited with $code after $elapsedMs ms"

((code == 124)) && fail "the program did not end"
((code == 0)) || fail "exit code $code"
grep -qx "Error: Error Creating OpenGL Window" "$WORK_DIR/stderr" ||
    fail "no error message on standard error"
((elapsedMs < 1000)) || fail "took $elapsedMs ms to give up"
echo "PASS"
