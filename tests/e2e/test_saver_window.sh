#!/usr/bin/env bash
# The program as a screen-saver hack in a window another client made (as the
# host's preview hands it over with --window-id, or the daemon through
# XSCREENSAVER_WINDOW): the figure fills the window at its centre and
# follows it through two resizes; the window destroyed under the program
# ends it with exit code 1 and one "Error:" line within 2 s; the options
# change the figure, bad ones are named on standard error and the saver runs
# on; SIGTERM and SIGINT end it with exit code 0; the X server's screen saver
# stays allowed, while the standalone program still suspends it; a window
# that is not there or has no visual for OpenGL, and a Wayland saver's token
# in XSCREENSAVER_WINDOW, are one error line and exit code 1 at once.
set -u
source "$(dirname "$0")/saver_lib.sh"
e2e_setup "$@"
start_xvfb

# --- Resizes, then the window destroyed under the program.
start_host_window 400x300
start_program "$PROGRAM" --window-id "$HOST_ID"
wait_for_filled_shot "$HOST_ID" 400x300 "$WORK_DIR/first.png" 72 ||
    fail "no centred, symmetric figure at 400x300"
state=$("$X_HELPER" saver-state)
[[ $state == active ]] || fail "the saver suspended the X screen saver ($state)"
for size in 640x480 300x520; do
    xdotool windowsize "$HOST_ID" "${size%x*}" "${size#*x}"
    wait_for_filled_shot "$HOST_ID" "$size" "$WORK_DIR/$size.png" 72 ||
        fail "no centred, symmetric figure filling the window resized to $size"
    echo "resized to $size: $("$PROBE" quadrants "$WORK_DIR/$size.png") in its quarters"
done
kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the saver ended before its window went"
started=$(now_ms)
kill "$HOST_PID"  # its connection closes, and the window goes with it
expect_exit 1 "window destroyed"
elapsed=$(($(now_ms) - started))
((elapsed <= $(time_limit_ms 2000 "$PROGRAM"))) ||
    fail "the saver took $elapsed ms to notice its window had gone"
[[ $(wc -l <"$WORK_DIR/stderr") == 1 ]] && grep -qx "Error: .*$HOST_ID.*" "$WORK_DIR/stderr" ||
    fail "no single error line naming $HOST_ID: $(cat "$WORK_DIR/stderr")"
echo "window destroyed: exit 1 after $elapsed ms: $(cat "$WORK_DIR/stderr")"

# --- Options, each in a fresh window: arguments | what standard error says |
# angle the figure repeats at | angle it must not repeat at.
cases=(
    "--reflections 6||120|72"
    "--reflections=6 --no-glow -fps -visual default -window||120|72"
    "--no-mirrors|||72"
    "--reflections abc|--reflections \"abc\" is not a number; using 10|72|"
    "--reflections 1000|--reflections 1000 is outside 4 to 60; using 60|12|"
    "-reflections 3|--reflections 3 is outside 4 to 60; using 4|180|72"
    "--sparkle --mirrors|unknown option \"--sparkle\"|72|"
    "--reflections|--reflections needs a number from 4 to 60; using 10|72|"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r arguments message repeats breaks <<<"$entry"
    start_host_window 400x400
    # shellcheck disable=SC2086
    start_program "$PROGRAM" --window-id "$HOST_ID" $arguments
    wait_for_filled_shot "$HOST_ID" 400x400 "$WORK_DIR/option.png" "$repeats" ||
        fail "$arguments: no figure repeating at ${repeats:-any angle}"
    [[ -n $repeats ]] && expect_symmetric "$WORK_DIR/option.png" "$repeats" "$arguments"
    [[ -n $breaks ]] && expect_asymmetric "$WORK_DIR/option.png" "$breaks" "$arguments"
    if [[ -n $message ]]; then
        [[ $(wc -l <"$WORK_DIR/stderr") == 1 ]] && grep -qF -- "$message" "$WORK_DIR/stderr" ||
            fail "$arguments: expected one line with '$message', got: $(cat "$WORK_DIR/stderr")"
    fi
    started=$(now_ms)
    kill -TERM "$PROGRAM_PID"
    expect_exit 0 "$arguments, SIGTERM"
    elapsed=$(($(now_ms) - started))
    ((elapsed <= $(time_limit_ms 1000 "$PROGRAM"))) || fail "$arguments: SIGTERM took $elapsed ms"
    [[ -z $message && -s "$WORK_DIR/stderr" ]] && fail "$arguments: $(cat "$WORK_DIR/stderr")"
    kill "$HOST_PID"
    wait "$HOST_PID" 2>/dev/null
done

# --- The window named by the environment alone, stopped with SIGINT.
start_host_window 320x240
XSCREENSAVER_WINDOW=$((HOST_ID)) start_program "$PROGRAM"
wait_for_filled_shot "$HOST_ID" 320x240 "$WORK_DIR/env.png" 72 ||
    fail "XSCREENSAVER_WINDOW in decimal: no figure"
kill -INT "$PROGRAM_PID"
expect_exit 0 "SIGINT"
kill "$HOST_PID"

# --- Nowhere to draw: one error line, exit code 1, no dialog and no wait.
start_host_window 200x200 input-only
missing=(
    "--window-id 0x7ffffff0|there is no window 0x7ffffff0"
    "--window-id $HOST_ID|cannot draw with OpenGL into window $HOST_ID"
    "-window-id 12zz|--window-id \"12zz\" is not a window id"
)
for entry in "${missing[@]}"; do
    IFS='|' read -r arguments message <<<"$entry"
    started=$(now_ms)
    # shellcheck disable=SC2086
    start_program "$PROGRAM" $arguments
    expect_exit 1 "$arguments"
    elapsed=$(($(now_ms) - started))
    ((elapsed <= 5000)) || fail "$arguments: took $elapsed ms to give up"
    [[ $(cat "$WORK_DIR/stderr") == "Error: $message" ]] ||
        fail "$arguments: expected 'Error: $message', got: $(cat "$WORK_DIR/stderr")"
done
# A saver on Wayland hands over a token for its surface, not a window.
token=wl-embed-token-0123456789abcdef
XSCREENSAVER_WINDOW=$token start_program "$PROGRAM" --root
expect_exit 1 "XSCREENSAVER_WINDOW=$token"
message="Error: XSCREENSAVER_WINDOW \"$token\" is a Wayland embedding token: drawing into a"
message+=" Wayland screen saver's surface is not supported, only an X window"
[[ $(cat "$WORK_DIR/stderr") == "$message" ]] ||
    fail "a Wayland token: expected '$message', got: $(cat "$WORK_DIR/stderr")"
xdotool search --name '^Glimmora$' >/dev/null 2>&1 && fail "a failed saver left a window"

# --- The standalone program still suspends the X screen saver.
start_program "$PROGRAM"
window=$(wait_for_window '^Glimmora$' 20) || fail "the standalone program made no window"
state=$("$X_HELPER" saver-state)
[[ $state == suspended ]] || fail "the standalone program no longer suspends the screen saver ($state)"
send_keys "$window" Escape
expect_exit 0 "standalone Escape"
echo "PASS"
