# shellcheck shell=bash
# The end-to-end tests' helpers, on top of tests/toolbox.sh. A test opens
# with:
#
#   set -u
#   source "$(dirname "$0")/lib.sh"
#   e2e_setup "$@"       # PROGRAM, PROBE, X_HELPER, WAYLAND_HELPER; work folder and cleanup trap
#   start_xvfb           # own X server; exports DISPLAY
#   start_program "$PROGRAM"

[[ -n ${E2E_LIB_LOADED:-} ]] && return 0
E2E_LIB_LOADED=1
source "$(dirname "${BASH_SOURCE[0]}")/../toolbox.sh"

# The arguments every end-to-end test is given (tests/CMakeLists.txt): the
# program, the image probe, the X helper and the KWin helper (keys and
# outputs on KDE Plasma's compositor), as absolute paths, since the test works in a
# folder of its own (WORK_DIR, made here).
e2e_setup() {
    (($# >= 1)) || { echo "usage: $0 PROGRAM [PROBE X_HELPER WAYLAND_HELPER]" >&2; exit 2; }
    PROGRAM=$(realpath "$1")
    PROBE=${2:+$(realpath "$2")}
    X_HELPER=${3:+$(realpath "$3")}
    WAYLAND_HELPER=${4:+$(realpath "$4")}
    begin_work_dir
}

# Starts openbox as the window manager of the current display and waits until
# it has taken over (it sets _NET_SUPPORTING_WM_CHECK on the root window).
# On a busy machine openbox now and then fails to open a display that has just
# come up; it is started again (up to three times) when it has ended.
start_openbox() {
    local attempt pid deadline
    for attempt in 1 2 3; do
        openbox --sm-disable >"$WORK_DIR/openbox.log" 2>&1 &
        pid=$!
        track_pid "$pid"
        deadline=$((SECONDS + 20))
        while kill -0 "$pid" 2>/dev/null && ((SECONDS < deadline)); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
            sleep 0.05
        done
        kill -0 "$pid" 2>/dev/null && break
    done
    fail "openbox did not start: $(cat "$WORK_DIR/openbox.log")"
}

# Frames are being drawn: the program uses at least MIN_TICKS (default 10)
# clock ticks of processor time within 20 seconds.
frames_running() {
    local min_ticks=${1:-10} before after deadline=$((SECONDS + 20))
    before=$(cpu_ticks "$PROGRAM_PID")
    while ((SECONDS < deadline)); do
        after=$(cpu_ticks "$PROGRAM_PID")
        ((after - before >= min_ticks)) && return 0
        sleep 0.05
    done
    return 1
}

# Blocked waiting for events (minimised): the same kernel wait seen three
# times in a row, longer than any pause between two frames.
wait_until_blocked() {
    local seen=0 deadline=$((SECONDS + 20))
    while ((SECONDS < deadline)); do
        if grep -q poll "/proc/$PROGRAM_PID/wchan"; then
            ((++seen >= 3)) && return 0
        else
            seen=0
        fi
        sleep 0.05
    done
    return 1
}

# --- Wayland: a headless sway of the test's own -----------------------------

# Starts sway without a screen (software rendering, no input devices) with
# one output of the given mode ("1024x768") and scale, as the unprivileged
# user 65534 (sway refuses to run as root) in a runtime directory of its own;
# waits until its sockets are there and exports XDG_RUNTIME_DIR,
# WAYLAND_DISPLAY and SWAYSOCK. Clients run as root. Sets SWAY_PID.
start_sway() {
    start_sway_outputs 1 "output HEADLESS-1 resolution $1 scale $2"
}

# start_sway with COUNT headless outputs set up by the sway configuration
# lines given ("output HEADLESS-1 mode 1024x768 pos 0 0", ...;
# lines for outputs made later by `swaymsg create_output` take effect then).
start_sway_outputs() {
    local count=$1 runtime="$WORK_DIR/wayland-runtime" socket ipc
    shift
    rm -rf "$runtime"
    chmod 711 "$WORK_DIR"
    install -d -m700 -o65534 -g65534 "$runtime"
    printf '%s\n' "$@" 'default_border none' 'xwayland disable' >"$WORK_DIR/sway.conf"
    chmod 644 "$WORK_DIR/sway.conf"
    XDG_RUNTIME_DIR=$runtime WLR_BACKENDS=headless WLR_HEADLESS_OUTPUTS=$count \
        WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
        setsid setpriv --reuid=65534 --regid=65534 --clear-groups \
        sway -c "$WORK_DIR/sway.conf" >"$WORK_DIR/sway.log" 2>&1 &
    SWAY_PID=$!
    track_pid "$SWAY_PID"
    local deadline=$((SECONDS + 20))
    until socket=$(compgen -G "$runtime/wayland-[0-9]") &&
        ipc=$(compgen -G "$runtime/sway-ipc.*.sock"); do
        kill -0 "$SWAY_PID" 2>/dev/null || fail "sway did not start: $(tail -n5 "$WORK_DIR/sway.log")"
        ((SECONDS < deadline)) || fail "sway made no sockets"
        sleep 0.05
    done
    export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=${socket##*/} SWAYSOCK=$ipc
    until swaymsg -t get_outputs >/dev/null 2>&1; do
        ((SECONDS < deadline)) || fail "sway does not answer"
        sleep 0.05
    done
}

stop_sway() {
    kill "$SWAY_PID" 2>/dev/null
    wait_for_exit "$SWAY_PID" 10 >/dev/null || kill -9 "$SWAY_PID" 2>/dev/null
    unset WAYLAND_DISPLAY SWAYSOCK
}

# "FULLSCREEN_MODE SHELL WIDTHxHEIGHT" of the visible sway window of process
# PID (the size in points), or nothing when it has none.
sway_window() {
    swaymsg -t get_tree 2>/dev/null | python3 -c '
import json, sys
def nodes(node):
    yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from nodes(child)
for node in nodes(json.load(sys.stdin)):
    if node.get("pid") == int(sys.argv[1]) and node.get("visible"):
        print(node["fullscreen_mode"], node.get("shell"),
              "%dx%d" % (node["rect"]["width"], node["rect"]["height"]))
        break
' "$1"
}

# Waits up to TIMEOUT seconds until process PID has a visible window in the
# given full-screen mode (1 full screen, 0 not) and prints its line.
wait_for_sway_window() {
    local pid=$1 fullscreen=$2 timeout=${3:-20} line
    local deadline=$((SECONDS + timeout))
    while ((SECONDS < deadline)); do
        line=$(sway_window "$pid")
        [[ "$line" == "$fullscreen "* ]] && { echo "$line"; return 0; }
        sleep 0.1
    done
    echo "$line"
    return 1
}

# A virtual keyboard that stays: a first wtype keyboard reaches SDL only a
# frame after it appears, so a short one loses its key. Start it once the
# program's window is mapped, and stop it before another program starts
# (SDL 2.26 crashes starting up while a seat keyboard has sent no keymap).
start_wayland_keyboard() {
    wtype -s 86400000 -k F24 &
    WAYLAND_KEYBOARD_PID=$!
    track_pid "$WAYLAND_KEYBOARD_PID"
}

stop_wayland_keyboard() {
    kill "$WAYLAND_KEYBOARD_PID" 2>/dev/null
    wait "$WAYLAND_KEYBOARD_PID" 2>/dev/null
}
