# shellcheck shell=bash
# The shell toolbox of the test scripts (tests/e2e, tests/windows,
# tests/gallery, tests/foreign_window) and of the tools that run the program
# on an X server of their own (tools/measure-fps.sh, tools/valgrind-check.sh).
# Source it, directly or through a topic's helpers:
#
#   source "$repo/tests/toolbox.sh"
#   begin_work_dir       # scratch folder WORK_DIR (the current directory), cleanup trap
#   start_xvfb           # own X server; exports DISPLAY
#   start_program "$program"   # sets PROGRAM_PID; output in WORK_DIR/stdout, stderr
#   id=$(wait_for_window '^Glimmora$' 20) || fail "no window"
#   wait_for_exit "$PROGRAM_PID" 20; code=$?
#
# Everything started here is recorded by PID and killed by the EXIT trap, so
# a failing test leaves nothing running. The helpers wait for conditions
# (with an upper bound), never for a fixed time.

[[ -n ${TOOLBOX_LOADED:-} ]] && return 0
TOOLBOX_LOADED=1

TRACKED_PIDS=()
CLEANUP_HOOKS=()
WORK_DIR=""
XVFB_PID=""
PROGRAM_PID=""

fail() {
    echo "FAIL: $*" >&2
    if [[ -n $PROGRAM_PID ]]; then
        kill -0 "$PROGRAM_PID" 2>/dev/null && echo "(the program is still running)" >&2 ||
            echo "(the program has ended)" >&2
    fi
    if [[ -n $WORK_DIR && -s $WORK_DIR/stderr ]]; then
        echo "--- program stderr:" >&2
        cat "$WORK_DIR/stderr" >&2
    fi
    exit 1
}

# --- Work folder, cleanup and processes -------------------------------------

# Makes a scratch working directory (the program writes snapshots into its
# working directory) and installs the cleanup trap. A test stopped by a
# signal (ctest's timeout) still runs it.
begin_work_dir() {
    WORK_DIR=$(mktemp -d)
    cd "$WORK_DIR" || exit 1
    collect_sanitizer_reports
    trap cleanup EXIT
    trap 'exit 143' TERM
    trap 'exit 130' INT
}

# Runs COMMAND at cleanup, before the tracked processes are killed; the
# newest first.
on_cleanup() {
    CLEANUP_HOOKS+=("$1")
}

# Records a background process for the cleanup trap.
track_pid() {
    TRACKED_PIDS+=("$1")
}

# Runs the cleanup hooks, kills what is still running, newest first, by PID,
# and stops Xvfb last. A sanitizer report turns the test into a failure.
cleanup() {
    local index pid status=$?
    for ((index = ${#CLEANUP_HOOKS[@]} - 1; index >= 0; index--)); do
        ${CLEANUP_HOOKS[index]}
    done
    for ((index = ${#TRACKED_PIDS[@]} - 1; index >= 0; index--)); do
        pid=${TRACKED_PIDS[index]}
        if kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null
            wait_for_exit "$pid" 5 >/dev/null || kill -9 "$pid" 2>/dev/null
        fi
    done
    stop_xvfb
    [[ -n $WORK_DIR ]] && sanitizer_reports_found && status=1
    cd / && [[ -n $WORK_DIR ]] && rm -rf "$WORK_DIR"
    exit "$status"
}

# Starts the command in the background with its output in WORK_DIR/stdout and
# WORK_DIR/stderr. Sets PROGRAM_PID; call it directly, not in $(...), so the
# test's shell is the program's parent and wait_for_exit gets its exit code.
start_program() {
    "$@" >"$WORK_DIR/stdout" 2>"$WORK_DIR/stderr" &
    PROGRAM_PID=$!
    track_pid "$PROGRAM_PID"
}

# A process has ended: gone from the process table, or a zombie.
has_ended() {
    [[ ! -e /proc/$1 ]] || grep -q '^State:.*Z' "/proc/$1/status" 2>/dev/null
}

# Waits up to TIMEOUT seconds for PID to end; returns its exit code, or 124
# when it is still running. Must run in the shell that started PID.
wait_for_exit() {
    local pid=$1 timeout=${2:-20}
    wait_for "$timeout" has_ended "$pid" || return 124
    wait "$pid" 2>/dev/null
}

# Kills a process and its descendants, by PID, children first.
kill_tree() {
    local child
    for child in $(pgrep -P "$1"); do kill_tree "$child"; done
    kill -KILL "$1" 2>/dev/null
}

# User plus system CPU time of a process, in clock ticks.
cpu_ticks() {
    awk '{print $14 + $15}' "/proc/$1/stat"
}

# --- Measuring tools ---------------------------------------------------------

# For the tools that measure the real program: sets PROGRAM and COUNTER (the
# frame counter loaded with LD_PRELOAD) from the build folder BUILD, or ends
# the tool with a line saying what to build.
find_measured_program() {
    local build
    build=$(cd "$1" 2>/dev/null && pwd) || build=""
    PROGRAM="$build/glimmora"
    COUNTER="$build/glimmora_frame_counter.so"
    [[ -n "$build" && -x "$PROGRAM" && -f "$COUNTER" ]] || {
        echo "no $PROGRAM or $COUNTER: build the project first" >&2
        exit 1
    }
}

# --- Sanitizer reports ------------------------------------------------------

# In a sanitizer build every report of every program the test starts goes to
# a file of its own (whatever the test does with standard error), and any
# report fails the test when it ends.
collect_sanitizer_reports() {
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}log_path=$WORK_DIR/sanitizer-report"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}log_path=$WORK_DIR/sanitizer-report"
}

sanitizer_reports_found() {
    compgen -G "$WORK_DIR/sanitizer-report*" >/dev/null || return 1
    echo "FAIL: sanitizer report:" >&2
    cat "$WORK_DIR"/sanitizer-report* >&2
    return 0
}

# --- Clocks and polling -----------------------------------------------------

# Milliseconds on a monotonic-enough clock, for "within N ms" checks.
now_ms() {
    echo $(($(date +%s%N) / 1000000))
}

# The bound in ms for something the program must do within MS: as given,
# but five times that for a sanitizer build of PROGRAM, whose leak check
# alone takes most of a second when the process ends and whose frames now
# and then take seconds (a frame at a new size once took 3 s where the
# Release build takes 0.1). The Release build's tests hold the real bounds;
# the sanitizer build's catch hangs.
time_limit_ms() {
    local ms=$1 program=$2
    if grep -qs '^GLIMMORA_SANITIZE:BOOL=ON' "$(dirname "$program")/CMakeCache.txt"; then
        echo $((ms * 5))
    else
        echo "$ms"
    fi
}

# Polls COMMAND... until it succeeds or SECONDS have passed.
wait_for() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

# Waits up to TIMEOUT seconds for a file matching the glob to exist; prints it.
wait_for_file() {
    local glob=$1 timeout=${2:-20}
    local deadline=$((SECONDS + timeout)) found
    while ((SECONDS < deadline)); do
        found=$(compgen -G "$glob" | head -n1)
        [[ -n $found ]] && { echo "$found"; return 0; }
        sleep 0.05
    done
    return 1
}

# A > B, for the decimal numbers the probes print.
more_than() {
    awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'
}

# The seconds, to the hundredth, from START (an EPOCHREALTIME) until now.
elapsed_since() {
    awk -v a="$1" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }'
}

# A bound of SECONDS on a machine with no more than two runnable processes a
# core; on a busier one it grows with the load, since what it bounds (a new
# process, its GL, its first frame in software) is processor time the
# machine is sharing out.
load_scaled_bound() {
    awk -v b="$1" -v load="$(cut -d' ' -f1 /proc/loadavg)" -v cores="$(nproc)" \
        'BEGIN { f = load / cores / 2; printf "%.1f", b * (f > 1 ? f : 1) }'
}

# --- X server and windows ---------------------------------------------------

# Starts Xvfb on a display number it picks itself (-displayfd), of the given
# screen (1024 x 768 at 24 bits by default), waits until it accepts clients
# and exports DISPLAY. Sets XVFB_PID.
start_xvfb() {
    # The program prefers Wayland where a compositor is announced; these tests
    # are about X11.
    unset WAYLAND_DISPLAY
    local size=${1:-1024x768x24}
    local number_file="$WORK_DIR/display-number"
    : >"$number_file"
    Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp 3>"$number_file" 2>"$WORK_DIR/xvfb.log" &
    XVFB_PID=$!
    local deadline=$((SECONDS + 30))
    until [[ -s $number_file ]]; do
        kill -0 "$XVFB_PID" 2>/dev/null || fail "Xvfb did not start: $(cat "$WORK_DIR/xvfb.log")"
        ((SECONDS < deadline)) || fail "Xvfb gave no display number"
        sleep 0.05
    done
    export DISPLAY=":$(head -n1 "$number_file")"
    xdpyinfo >/dev/null 2>&1 || fail "Xvfb on $DISPLAY does not answer"
}

stop_xvfb() {
    if [[ -n $XVFB_PID ]] && kill -0 "$XVFB_PID" 2>/dev/null; then
        kill "$XVFB_PID" 2>/dev/null
        wait "$XVFB_PID" 2>/dev/null
    fi
    XVFB_PID=""
}

# Prints the id of the first window whose name matches the regular expression
# (xdotool --name), waiting up to TIMEOUT seconds; fails when none appears.
wait_for_window() {
    local pattern=$1 timeout=${2:-20}
    timeout "$timeout" xdotool search --sync --name "$pattern" 2>/dev/null | head -n1 | grep .
}

# Like wait_for_window, for a window other than OLD_ID (a window made again).
wait_for_new_window() {
    local pattern=$1 old_id=$2 timeout=${3:-20}
    local deadline=$((SECONDS + timeout)) id
    while ((SECONDS < deadline)); do
        for id in $(xdotool search --name "$pattern" 2>/dev/null); do
            if [[ $id != "$old_id" ]] && xwininfo -id "$id" 2>/dev/null | grep -q IsViewable; then
                echo "$id"
                return 0
            fi
        done
        sleep 0.05
    done
    return 1
}

# The id of the visible window titled exactly TITLE, or nothing.
window_titled() {
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1
}

# "WIDTHxHEIGHT+X+Y" of a window's client area on the screen, from xwininfo;
# nothing once the window has gone.
window_geometry() {
    local info
    info=$(xwininfo -id "$1" 2>/dev/null) || return 1
    awk '
        /Absolute upper-left X/ {x = $NF}
        /Absolute upper-left Y/ {y = $NF}
        /Width:/ {w = $NF}
        /Height:/ {h = $NF}
        END {print w "x" h "+" x "+" y}' <<<"$info"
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

# Focuses the visible window titled exactly TITLE (waiting up to 30 s for
# it) and types the keys.
send_keys_to() {
    local title=$1 id
    shift
    id=$(timeout 30 xdotool search --sync --onlyvisible --name "^$title\$" 2>/dev/null | head -n1)
    [[ -n $id ]] || fail "no window '$title' to focus for $*"
    send_keys "$id" "$@"
}

# --- Two monitors: Xorg with the dummy video driver ---------------------------
# Xvfb cannot place two screens side by side; Xorg with the dummy driver
# (run as root) gives two monitors that XRandR, Xinerama, SDL and Wine all
# see where they are. Layout A: 1024 x 768 at +0+0 (primary) and 800 x 600 at
# +1024+0. Layout B: the primary 1024 x 768 at +800+0 and 800 x 600 at +0+168,
# so that Windows coordinates left of the primary monitor are negative. The
# root is 1824 x 768 in both; where no monitor is, the root's grey shows.

ROOT_GREY='#404040'

# Starts the server in layout A on a display number it picks itself, exports
# DISPLAY, and paints the root grey. The server is stopped at cleanup.
start_two_monitors() {
    unset WAYLAND_DISPLAY
    local config="$WORK_DIR/xorg.conf" number_file="$WORK_DIR/display-number" pid
    cat >"$config" <<'CONFIG'
Section "Device"
    Identifier "dummy"
    Driver     "dummy"
    VideoRam   65536
    Option     "Monitor-DUMMY0" "left"
    Option     "Monitor-DUMMY1" "right"
EndSection
Section "Monitor"
    Identifier  "left"
    HorizSync   5.0 - 1000.0
    VertRefresh 5.0 - 200.0
    Modeline    "1024x768_60" 63.50 1024 1072 1176 1328 768 771 775 798 -hsync +vsync
    Option      "PreferredMode" "1024x768_60"
    Option      "Position" "0 0"
    Option      "Primary" "true"
EndSection
Section "Monitor"
    Identifier  "right"
    HorizSync   5.0 - 1000.0
    VertRefresh 5.0 - 200.0
    Modeline    "800x600_60" 38.25 800 832 912 1024 600 603 607 624 -hsync +vsync
    Option      "PreferredMode" "800x600_60"
    Option      "Position" "1024 0"
    Option      "Enable" "true"
EndSection
Section "Screen"
    Identifier   "screen"
    Device       "dummy"
    Monitor      "left"
    DefaultDepth 24
EndSection
CONFIG
    : >"$number_file"
    Xorg -displayfd 3 -noreset -nolisten tcp -sharevts -novtswitch -config "$config" \
        -logfile "$WORK_DIR/xorg.log" 3>"$number_file" </dev/null >"$WORK_DIR/xorg.out" 2>&1 &
    pid=$!
    track_pid "$pid"
    local deadline=$((SECONDS + 30))
    until [[ -s $number_file ]]; do
        kill -0 "$pid" 2>/dev/null ||
            fail "Xorg did not start: $(tail -n 20 "$WORK_DIR/xorg.log" 2>/dev/null)"
        ((SECONDS < deadline)) || fail "Xorg gave no display number"
        sleep 0.05
    done
    export DISPLAY=":$(head -n1 "$number_file")"
    xdpyinfo >/dev/null 2>&1 || fail "Xorg on $DISPLAY does not answer"
    xsetroot -solid "$ROOT_GREY"
    use_layout A
}

# The monitors of a layout, primary first, as WIDTHxHEIGHT+X+Y.
layout_monitors() {
    case $1 in
    A) echo "1024x768+0+0 800x600+1024+0" ;;
    B) echo "1024x768+800+0 800x600+0+168" ;;
    *) fail "no layout $1" ;;
    esac
}

# The part of the root no monitor shows in a layout.
layout_gap() {
    case $1 in
    A) echo "800x168+1024+600" ;;
    B) echo "800x168+0+0" ;;
    *) fail "no layout $1" ;;
    esac
}

# Switches the monitors to LAYOUT and waits until XRandR reports it.
use_layout() {
    local layout=$1 primary second primary_at second_at
    read -r primary second <<<"$(layout_monitors "$layout")"
    primary_at=${primary#*+}
    second_at=${second#*+}
    xrandr --output DUMMY0 --mode 1024x768_60 --pos "${primary_at/+/x}" --primary \
        --output DUMMY1 --mode 800x600_60 --pos "${second_at/+/x}" 2>"$WORK_DIR/xrandr.err" ||
        fail "xrandr refused layout $layout: $(cat "$WORK_DIR/xrandr.err")"
    wait_for 10 monitors_are "$primary" "$second" ||
        fail "layout $layout not taken: $(xrandr --listmonitors)"
}

# The monitors XRandR lists, primary first, as WIDTHxHEIGHT+X+Y.
listed_monitors() {
    xrandr --listmonitors | awk 'NR > 1 {
        split($3, size, /[x+]/); split(size[1], w, "/"); split(size[2], h, "/")
        line = w[1] "x" h[1] "+" size[3] "+" size[4]
        if ($2 ~ /\*/) primary = line; else others = others " " line
    } END { print primary others }'
}

monitors_are() {
    [[ $(listed_monitors) == "$*" ]]
}

# Crops the rectangle WIDTHxHEIGHT+X+Y (root coordinates) out of a screenshot,
# as an 8-bit RGB PNG.
crop_rect() {
    convert "$1" -crop "$2" +repage "PNG24:$3"
}
