# Shared helpers for the end-to-end tests. Source it from a test script:
#
#   source "$(dirname "$0")/lib.sh"
#   e2e_begin            # work directory, cleanup trap
#   start_xvfb           # own X server; exports DISPLAY
#   start_program "$1"   # the program under test; sets PROGRAM_PID
#   id=$(wait_for_window '^Glimmora$' 20) || fail "no window"
#   wait_for_exit "$PROGRAM_PID" 20; code=$?
#
# Everything started here is recorded by PID and killed by the EXIT trap, so
# a failing test leaves nothing running. The helpers wait for conditions
# (with an upper bound), never for a fixed time.

E2E_PIDS=()
E2E_DIR=""
XVFB_PID=""
PROGRAM_PID=""

fail() {
    echo "FAIL: $*" >&2
    if [[ -n "$PROGRAM_PID" ]]; then
        kill -0 "$PROGRAM_PID" 2>/dev/null && echo "(the program is still running)" >&2 ||
            echo "(the program has ended)" >&2
    fi
    if [[ -n "$E2E_DIR" && -s "$E2E_DIR/stderr" ]]; then
        echo "--- program stderr:" >&2
        cat "$E2E_DIR/stderr" >&2
    fi
    exit 1
}

# In a sanitizer build every report of every program the test starts goes to
# a file of its own (whatever the test does with standard error), and any
# report fails the test when it ends.
collect_sanitizer_reports() {
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}log_path=$E2E_DIR/sanitizer-report"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}log_path=$E2E_DIR/sanitizer-report"
}

sanitizer_reports_found() {
    compgen -G "$E2E_DIR/sanitizer-report*" >/dev/null || return 1
    echo "FAIL: sanitizer report:" >&2
    cat "$E2E_DIR"/sanitizer-report* >&2
    return 0
}

# Makes a scratch working directory (the program writes snapshots into its
# working directory) and installs the cleanup trap.
e2e_begin() {
    E2E_DIR=$(mktemp -d)
    cd "$E2E_DIR" || exit 1
    collect_sanitizer_reports
    trap e2e_cleanup EXIT
}

# Kills what is still running, newest first, by PID; stops Xvfb last. A
# sanitizer report turns the test into a failure.
e2e_cleanup() {
    local index pid status=$?
    for ((index = ${#E2E_PIDS[@]} - 1; index >= 0; index--)); do
        pid=${E2E_PIDS[index]}
        if kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null
            wait_for_exit "$pid" 5 >/dev/null || kill -9 "$pid" 2>/dev/null
        fi
    done
    stop_xvfb
    [[ -n "$E2E_DIR" ]] && sanitizer_reports_found && status=1
    cd / && [[ -n "$E2E_DIR" ]] && rm -rf "$E2E_DIR"
    exit "$status"
}

# Records a background process for the cleanup trap.
track_pid() {
    E2E_PIDS+=("$1")
}

# Starts Xvfb on a display number it picks itself (-displayfd), 1024 x 768 at
# 24 bits, waits until it accepts clients and exports DISPLAY. Sets XVFB_PID.
start_xvfb() {
    # The program prefers Wayland where a compositor is announced; these tests
    # are about X11.
    unset WAYLAND_DISPLAY
    local size=${1:-1024x768x24}
    local numberFile="$E2E_DIR/display-number"
    : >"$numberFile"
    Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp 3>"$numberFile" 2>"$E2E_DIR/xvfb.log" &
    XVFB_PID=$!
    local deadline=$((SECONDS + 20))
    until [[ -s "$numberFile" ]]; do
        kill -0 "$XVFB_PID" 2>/dev/null || fail "Xvfb did not start: $(cat "$E2E_DIR/xvfb.log")"
        ((SECONDS < deadline)) || fail "Xvfb gave no display number"
        sleep 0.05
    done
    export DISPLAY=":$(head -n1 "$numberFile")"
    xdpyinfo >/dev/null 2>&1 || fail "Xvfb on $DISPLAY does not answer"
}

stop_xvfb() {
    if [[ -n "$XVFB_PID" ]] && kill -0 "$XVFB_PID" 2>/dev/null; then
        kill "$XVFB_PID" 2>/dev/null
        wait "$XVFB_PID" 2>/dev/null
    fi
    XVFB_PID=""
}

# Starts openbox as the window manager of the current display and waits until
# it has taken over (it sets _NET_SUPPORTING_WM_CHECK on the root window).
# On a busy machine openbox now and then fails to open a display that has just
# come up; it is started again (up to three times) when it has ended.
start_openbox() {
    local attempt pid deadline
    for attempt in 1 2 3; do
        openbox --sm-disable >"$E2E_DIR/openbox.log" 2>&1 &
        pid=$!
        track_pid "$pid"
        deadline=$((SECONDS + 20))
        while kill -0 "$pid" 2>/dev/null && ((SECONDS < deadline)); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
            sleep 0.05
        done
        kill -0 "$pid" 2>/dev/null && break
    done
    fail "openbox did not start: $(cat "$E2E_DIR/openbox.log")"
}

# Starts the program in the background with its output in E2E_DIR/stdout and
# E2E_DIR/stderr. Sets PROGRAM_PID; call it directly, not in $(...), so the
# test's shell is the program's parent and wait_for_exit gets its exit code.
start_program() {
    "$@" >"$E2E_DIR/stdout" 2>"$E2E_DIR/stderr" &
    PROGRAM_PID=$!
    track_pid "$PROGRAM_PID"
}

# Prints the id of the first window whose name matches the regular expression
# (xdotool --name), waiting up to TIMEOUT seconds; fails when none appears.
wait_for_window() {
    local pattern=$1 timeout=${2:-20}
    timeout "$timeout" xdotool search --sync --name "$pattern" 2>/dev/null | head -n1 | grep .
}

# Like wait_for_window, for a window other than OLD_ID (a window made again).
wait_for_new_window() {
    local pattern=$1 oldId=$2 timeout=${3:-20}
    local deadline=$((SECONDS + timeout)) id
    while ((SECONDS < deadline)); do
        for id in $(xdotool search --name "$pattern" 2>/dev/null); do
            if [[ "$id" != "$oldId" ]] && xwininfo -id "$id" 2>/dev/null | grep -q IsViewable; then
                echo "$id"
                return 0
            fi
        done
        sleep 0.05
    done
    return 1
}

# Waits up to TIMEOUT seconds for PID to end; returns its exit code, or 124
# when it is still running. Must run in the shell that started PID.
wait_for_exit() {
    local pid=$1 timeout=${2:-20}
    local deadline=$((SECONDS + timeout))
    while kill -0 "$pid" 2>/dev/null; do
        ((SECONDS < deadline)) || return 124
        sleep 0.05
    done
    wait "$pid" 2>/dev/null
}

# "WIDTHxHEIGHT+X+Y" of a window's client area, from xwininfo.
window_geometry() {
    xwininfo -id "$1" | awk '
        /Absolute upper-left X/ {x = $NF}
        /Absolute upper-left Y/ {y = $NF}
        /Width:/ {w = $NF}
        /Height:/ {h = $NF}
        END {print w "x" h "+" x "+" y}'
}

# Frames are being drawn: the program uses at least MIN_TICKS (default 10)
# clock ticks of processor time within 20 seconds.
frames_running() {
    local minTicks=${1:-10} before after deadline=$((SECONDS + 20))
    before=$(cpu_ticks "$PROGRAM_PID")
    while ((SECONDS < deadline)); do
        after=$(cpu_ticks "$PROGRAM_PID")
        ((after - before >= minTicks)) && return 0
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

# User plus system CPU time of a process, in clock ticks.
cpu_ticks() {
    awk '{print $14 + $15}' "/proc/$1/stat"
}

# Focuses the window and types the keys (xdotool key names).
send_keys() {
    local id=$1 deadline=$((SECONDS + 20))
    shift
    # A window found by name may not be mapped yet; focusing it then fails
    # (BadMatch) and the keys would go nowhere.
    until xwininfo -id "$id" 2>/dev/null | grep -q IsViewable; do
        ((SECONDS < deadline)) || break
        sleep 0.05
    done
    until xdotool windowfocus --sync "$id" 2>/dev/null; do
        ((SECONDS < deadline)) || break
        sleep 0.1
    done
    xdotool key --delay 50 "$@"
}

# Waits up to TIMEOUT seconds for a file matching the glob to exist; prints it.
wait_for_file() {
    local glob=$1 timeout=${2:-20}
    local deadline=$((SECONDS + timeout)) found
    while ((SECONDS < deadline)); do
        found=$(compgen -G "$glob" | head -n1)
        [[ -n "$found" ]] && { echo "$found"; return 0; }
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
    local mode=$1 scale=$2 runtime="$E2E_DIR/wayland-runtime" socket ipc pid
    rm -rf "$runtime"
    chmod 711 "$E2E_DIR"
    install -d -m700 -o65534 -g65534 "$runtime"
    printf 'output HEADLESS-1 resolution %s scale %s\ndefault_border none\nxwayland disable\n' \
        "$mode" "$scale" >"$E2E_DIR/sway.conf"
    chmod 644 "$E2E_DIR/sway.conf"
    XDG_RUNTIME_DIR=$runtime WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
        setsid setpriv --reuid=65534 --regid=65534 --clear-groups \
        sway -c "$E2E_DIR/sway.conf" >"$E2E_DIR/sway.log" 2>&1 &
    pid=$!
    SWAY_PID=$pid
    track_pid "$pid"
    local deadline=$((SECONDS + 20))
    until socket=$(compgen -G "$runtime/wayland-[0-9]") &&
        ipc=$(compgen -G "$runtime/sway-ipc.*.sock"); do
        kill -0 "$pid" 2>/dev/null || fail "sway did not start: $(tail -n5 "$E2E_DIR/sway.log")"
        ((SECONDS < deadline)) || fail "sway made no sockets"
        sleep 0.05
    done
    export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=${socket##*/} SWAYSOCK=$ipc
    until swaymsg -t get_outputs >/dev/null 2>&1; do
        ((SECONDS < deadline)) || fail "sway does not answer"
        sleep 0.05
    done
}

# Like start_sway, with COUNT headless outputs set up by the sway
# configuration lines given ("output HEADLESS-1 mode 1024x768 pos 0 0", ...;
# lines for outputs made later by `swaymsg create_output` take effect then).
start_sway_outputs() {
    local count=$1 runtime="$E2E_DIR/wayland-runtime" socket ipc
    shift
    rm -rf "$runtime"
    chmod 711 "$E2E_DIR"
    install -d -m700 -o65534 -g65534 "$runtime"
    printf '%s\n' "$@" 'default_border none' 'xwayland disable' >"$E2E_DIR/sway.conf"
    chmod 644 "$E2E_DIR/sway.conf"
    XDG_RUNTIME_DIR=$runtime WLR_BACKENDS=headless WLR_HEADLESS_OUTPUTS=$count \
        WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
        setsid setpriv --reuid=65534 --regid=65534 --clear-groups \
        sway -c "$E2E_DIR/sway.conf" >"$E2E_DIR/sway.log" 2>&1 &
    SWAY_PID=$!
    track_pid "$SWAY_PID"
    local deadline=$((SECONDS + 20))
    until socket=$(compgen -G "$runtime/wayland-[0-9]") &&
        ipc=$(compgen -G "$runtime/sway-ipc.*.sock"); do
        kill -0 "$SWAY_PID" 2>/dev/null || fail "sway did not start: $(tail -n5 "$E2E_DIR/sway.log")"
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
