# shellcheck shell=bash
# Helpers for the Wayland tests, on top of lib.sh: what a screenshot of one
# output says of the figure on it.

[[ -n ${WAYLAND_LIB_LOADED:-} ]] && return 0
WAYLAND_LIB_LOADED=1
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# A screenshot of OUTPUT into the PNG file FILE: grim, on wlroots
# compositors; a test on another compositor defines its own.
take_screenshot() {
    grim -o "$1" "$2"
}

# The processes drawing the figures of the program PID: "OUTPUT PID" lines.
figure_processes() {
    local child output
    for child in $(pgrep -P "$1"); do
        output=$(tr '\0' ' ' <"/proc/$child/cmdline" 2>/dev/null | sed -n 's/.*--draw-on \([^ ]*\).*/\1/p')
        [[ -n "$output" ]] && echo "$output $child"
    done
}

# Waits until the program PID has COUNT figure processes.
wait_for_figures() {
    local pid=$1 count=$2 deadline=$((SECONDS + 20))
    until (($(figure_processes "$pid" | wc -l) == count)); do
        ((SECONDS < deadline)) || fail "$(figure_processes "$pid" | wc -l) figure processes, not $count"
        sleep 0.05
    done
}

# Measures of one output's screenshot: "SIZE TURN ROLLED CENTRE SPREAD" -- its
# size, the difference between the picture and itself turned by 72 degrees
# (ten mirrored reflections repeat every 72 degrees) about the output's
# centre, the same about a point 60 pixels beside it, the mean of the middle
# fifth, and the spread of the whole. Needs PROBE.
measure_output() {
    local output=$1 shot="$WORK_DIR/$1.png"
    take_screenshot "$output" "$shot" 2>/dev/null || return 1
    convert "$shot" -roll +60+0 "PNG24:$WORK_DIR/rolled.png"
    convert "$shot" -gravity center -crop 20%x20%+0+0 +repage "PNG24:$WORK_DIR/centre.png"
    echo "$("$PROBE" size "$shot") $("$PROBE" turn "$shot" 72) $("$PROBE" turn "$WORK_DIR/rolled.png" 72)" \
        "$("$PROBE" mean "$WORK_DIR/centre.png") $("$PROBE" spread "$shot")"
}

# Whether MEASURES (of measure_output) show a whole figure of SIZE centred on
# the output: symmetric about its centre and far less so about a point
# beside it, its middle lit, not of one colour.
shows_centred_figure() {
    local size=$2 shotSize turn rolled centre spread
    read -r shotSize turn rolled centre spread <<<"$1"
    [[ "$shotSize" == "$size" ]] && more_than 3 "$turn" &&
        more_than "$rolled" "$(awk -v t="$turn" 'BEGIN { print 3 * t + 3 }')" &&
        more_than "$centre" 8 && more_than "$spread" 10
}

# Waits until OUTPUT (of SIZE pixels) shows something other than the
# compositor's bare desktop (quick screenshots), then until it shows a whole
# figure centred on it (shows_centred_figure), up to TIMEOUT seconds in all.
# Prints the seconds from START (an EPOCHREALTIME; by default now) until the
# first picture: until the screenshot that showed it was asked for, since a
# compositor may draw the output anew for it (KWin takes seconds on a loaded
# machine).
wait_for_figure() {
    local output=$1 size=$2 timeout=$3 start=${4:-$EPOCHREALTIME} shown asked measures
    local deadline=$((SECONDS + timeout))
    while asked=$EPOCHREALTIME; ! { take_screenshot "$output" "$WORK_DIR/quick.png" 2>/dev/null &&
        more_than "$("$PROBE" spread "$WORK_DIR/quick.png")" 10; }; do
        ((SECONDS < deadline)) || fail "$output: nothing drawn after $timeout s"
        sleep 0.02
    done
    shown=$(awk -v a="$start" -v b="$asked" 'BEGIN { printf "%.2f", b - a }')
    while :; do
        measures=$(measure_output "$output")
        shows_centred_figure "$measures" "$size" && {
            echo "$shown"
            return 0
        }
        ((SECONDS < deadline)) ||
            fail "$output: no centred figure (size turn rolled-turn centre spread: $measures; expected size $size)"
        sleep 0.1
    done
}

# A window below that has the keyboard: wev, printing the keys it gets to
# WORK_DIR/wev.log, and a virtual keyboard that stays (the seat has no
# keyboard until wtype makes one). Returns once a control key "a" has reached
# the window; wev once crashed (SIGSEGV) in a whole run as the first keys
# came, so the keys wait until it has the keyboard's keymap.
start_key_window() {
    local deadline
    stdbuf -oL wev >"$WORK_DIR/wev.log" 2>&1 &
    track_pid $!
    wtype -s 86400000 -k F24 &
    track_pid $!
    deadline=$((SECONDS + 10))
    until grep -q "wl_keyboard\] keymap" "$WORK_DIR/wev.log"; do
        ((SECONDS < deadline)) || fail "wev never got the keyboard: $(tail -n3 "$WORK_DIR/wev.log")"
        sleep 0.05
    done
    deadline=$((SECONDS + 20))
    until grep -q "sym: a" "$WORK_DIR/wev.log"; do
        ((SECONDS < deadline)) || fail "the window below never got a key: $(tail -n3 "$WORK_DIR/wev.log")"
        wtype a
        sleep 0.3
    done
}

# --- KDE Plasma's compositor, headless --------------------------------------

# Starts KWin's virtual backend with COUNT outputs of SIZE ("1024x768"),
# Virtual-0, Virtual-1... side by side, in a session bus and a runtime
# folder of its own; waits until it answers and exports XDG_RUNTIME_DIR,
# WAYLAND_DISPLAY and DBUS_SESSION_BUS_ADDRESS. Its screenshots and fake
# input are open to every client (KWin's permission checks look for a
# desktop session there is none of). Sets KWIN_PID and KWIN_SECONDS, the
# time it took to answer.
start_kwin() {
    local count=$1 size=$2 runtime="$WORK_DIR/kwin-runtime" started session deadline
    # The installed binary carries a file capability (cap_sys_resource) that
    # some machines refuse to run; a copy has none.
    cp /usr/bin/kwin_wayland "$WORK_DIR/kwin_wayland"
    install -d -m700 "$runtime"
    export XDG_RUNTIME_DIR=$runtime
    unset DISPLAY WAYLAND_DISPLAY
    started=$EPOCHREALTIME
    KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 \
        dbus-run-session -- bash -c 'echo "$DBUS_SESSION_BUS_ADDRESS" >"$1.tmp" && mv "$1.tmp" "$1" &&
            exec "$2" --virtual --socket kwin-test --width "$3" --height "$4" --output-count "$5" \
                --no-lockscreen --no-global-shortcuts --no-kactivities' \
        _ "$WORK_DIR/bus" "$WORK_DIR/kwin_wayland" "${size%x*}" "${size#*x}" "$count" \
        >"$WORK_DIR/kwin.log" 2>&1 &
    session=$!
    track_pid "$session"
    deadline=$((SECONDS + 30))
    until [[ -S "$runtime/kwin-test" && -s "$WORK_DIR/bus" ]] &&
        WAYLAND_DISPLAY=kwin-test wayland-info >/dev/null 2>&1; do
        kill -0 "$session" 2>/dev/null || fail "KWin did not start: $(tail -n5 "$WORK_DIR/kwin.log")"
        ((SECONDS < deadline)) || fail "KWin does not answer: $(tail -n5 "$WORK_DIR/kwin.log")"
        sleep 0.02
    done
    KWIN_SECONDS=$(elapsed_since "$started")
    KWIN_PID=$(pgrep -P "$session" -x kwin_wayland) || fail "no kwin_wayland in its session"
    # Stopped before its session at cleanup: dbus-run-session, stopped first,
    # would leave KWin and the bus running; once KWin ends it stops the bus.
    track_pid "$KWIN_PID"
    DBUS_SESSION_BUS_ADDRESS=$(cat "$WORK_DIR/bus")
    export WAYLAND_DISPLAY=kwin-test DBUS_SESSION_BUS_ADDRESS
}

# take_screenshot on KWin: its ScreenShot2 interface, at the output's pixels.
kwin_screenshot() {
    /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/kwin_screenshot.py" "$1" "$2"
}
