#!/usr/bin/env bash
# The real program under a headless Wayland compositor (sway), at output
# scale 1 on 1024 x 768 and at scale 2 on 2048 x 1536: it runs as a native
# Wayland client although an X server is announced too, takes the
# compositor's full-screen state, and its picture fills the output at full
# resolution (symmetric about the output's centre, not the grey desktop),
# also after F1 and F1 again; P writes a snapshot of the output's size that
# equals a screenshot taken while it is written; Escape exits 0. The
# compositor killed under it ends it, full screen or windowed: one line,
# exit code 1.
set -u
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"

# Screenshots until one shows the kaleidoscope over the whole output: ten
# mirrored reflections repeat every 72 degrees about its centre, and the
# picture is not of one colour. Fails with the last measures after 30 s.
wait_for_filled_output() {
    local what=$1 shot="$WORK_DIR/filled.png" turn spread size deadline=$((SECONDS + 30))
    while :; do
        grim "$shot" 2>/dev/null
        size=$("$PROBE" size "$shot" 2>/dev/null)
        turn=$("$PROBE" turn "$shot" 72 2>/dev/null)
        spread=$("$PROBE" spread "$shot" 2>/dev/null)
        [[ "$size" == "$expected_size" ]] && more_than 3 "$turn" && more_than "$spread" 10 &&
            return 0
        ((SECONDS < deadline)) ||
            fail "$what: screenshot $size (output $expected_size), mismatch turned by 72 degrees $turn, spread $spread"
        sleep 0.2
    done
}

# P, and a screenshot taken while the snapshot is written: as soon as its
# file appears the program is stopped (SIGSTOP) until the screenshot is
# taken, so the output still shows the frame presented before the write.
snapshot_matches_screen() {
    local name=$1 deadline=$((SECONDS + 30)) shot="$WORK_DIR/during.png" whole difference
    wtype -k p
    until [[ -e "$name" ]]; do
        ((SECONDS < deadline)) || fail "no snapshot $name: $(ls)"
        sleep 0.01
    done
    kill -STOP "$PROGRAM_PID"
    "$PROBE" size "$name" >/dev/null 2>&1 && whole=" (already written whole when the program was stopped)"
    grim "$shot"
    kill -CONT "$PROGRAM_PID"
    until "$PROBE" size "$name" >/dev/null 2>&1; do
        ((SECONDS < deadline)) || fail "snapshot $name was not finished"
        sleep 0.05
    done
    [[ "$("$PROBE" size "$name")" == "$expected_size" ]] ||
        fail "$name is $("$PROBE" size "$name"), the output $expected_size"
    difference=$("$PROBE" diff "$name" "$shot") || fail "cannot compare $name with the screenshot"
    more_than 0.05 "$difference" ||
        fail "$name differs from the screenshot taken while it was written by $difference per channel${whole:-}"
    echo "$name equals the screen (difference $difference per channel)"
}

# One run of the program on a fresh compositor: MODE SCALE, the output's
# size in pixels, and whether to toggle the display mode twice.
run_case() {
    local mode=$1 scale=$2 toggle=$3 line
    expected_size=$4
    start_sway "$mode" "$scale"
    # An X server is announced as well: the program must still choose Wayland.
    start_program env -u SDL_VIDEODRIVER "$PROGRAM"
    line=$(wait_for_sway_window "$PROGRAM_PID" 1 30) ||
        fail "scale $scale: no full-screen Wayland window (window: '${line}', sway: $(tail -n3 "$WORK_DIR/sway.log"))"
    [[ "$line" == *" xdg_shell "* ]] || fail "scale $scale: not a native Wayland window: $line"
    start_wayland_keyboard
    wait_for_filled_output "scale $scale, full screen"
    snapshot_matches_screen "snap_${expected_size/x/_x_}_1.png"

    if [[ "$toggle" == toggle ]]; then
        wtype -k F1
        wait_for_sway_window "$PROGRAM_PID" 0 30 >/dev/null || fail "scale $scale: F1 made no window"
        wait_for_filled_output "scale $scale, windowed after F1"
        wtype -k F1
        wait_for_sway_window "$PROGRAM_PID" 1 30 >/dev/null ||
            fail "scale $scale: F1 again made no full-screen window"
        wait_for_filled_output "scale $scale, full screen after F1 twice"
    fi

    wtype -k Escape
    wait_for_exit "$PROGRAM_PID" 20
    local code=$?
    ((code == 0)) || fail "scale $scale: Escape gave exit code $code"
    stop_wayland_keyboard
    stop_sway
    rm -f snap_*.png
}

# The compositor killed under the drawing program, full screen, or (MODE
# windowed) in a window after F1, or (MODE hidden) moved to a workspace not
# shown, where sway sends its surface no frame callbacks: one line on stderr,
# exit code 1 within two seconds (five with a sanitizer's leak check), and no
# process of it left.
compositor_killed() {
    local mode=${1:-full screen} bound=2 code started
    grep -qs '^GLIMMORA_SANITIZE:BOOL=ON' "$(dirname "$PROGRAM")/CMakeCache.txt" && bound=5
    start_sway 1024x768 1
    start_program env -u SDL_VIDEODRIVER "$PROGRAM"
    wait_for_sway_window "$PROGRAM_PID" 1 30 >/dev/null || fail "compositor killed: no window"
    expected_size=1024x768
    [[ "$mode" == windowed ]] && start_wayland_keyboard
    wait_for_filled_output "before the compositor is killed"
    if [[ "$mode" == windowed ]]; then
        wtype -k F1
        wait_for_sway_window "$PROGRAM_PID" 0 30 >/dev/null || fail "compositor killed: F1 made no window"
    elif [[ "$mode" == hidden ]]; then
        swaymsg "[pid=$PROGRAM_PID] move container to workspace hidden" >/dev/null ||
            fail "compositor killed: sway did not move the window"
        wait_for 10 eval '[[ -z "$(sway_window "$PROGRAM_PID")" ]]' ||
            fail "compositor killed: the window still shows: $(sway_window "$PROGRAM_PID")"
    fi
    kill -KILL "$SWAY_PID"
    started=$EPOCHREALTIME
    wait_for_exit "$PROGRAM_PID" "$bound"
    code=$?
    echo "compositor killed ($mode): exit code $code after" \
        "$(elapsed_since "$started") s:" \
        "$(cat "$WORK_DIR/stderr")"
    ((code == 1)) || fail "compositor killed: exit code $code (124: still running after $bound s)"
    [[ "$(cat "$WORK_DIR/stderr")" == "Error: the Wayland compositor has gone away" ]] ||
        fail "compositor killed: '$(cat "$WORK_DIR/stderr")'"
    pgrep -f "^$PROGRAM( |\$)" >/dev/null && fail "compositor killed: a process of the program runs on"
    stop_sway
}

start_xvfb
run_case 1024x768 1 once 1024x768
run_case 2048x1536 2 toggle 2048x1536
compositor_killed
compositor_killed windowed
compositor_killed hidden
echo PASS
