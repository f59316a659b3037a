#!/usr/bin/env bash
# The program on a Wayland desktop's layer surfaces, on one headless sway with
# two outputs of different sizes (1024 x 768 and 800 x 600):
#   - errors: no display, an unknown --output (the outputs listed), bad values
#     warned about; a compositor without layer surfaces (weston) when there;
#   - background: one process per output, each output's screenshot a whole
#     figure centred on it, an output added at run time (at scale 2) gets its
#     figure, drawn in 8-bit buffers at the output's pixels; SIGTERM ends it
#     all with exit 0;
#   - an opaque overlay stops the frames of the wallpaper under it (its CPU
#     time over 5 s is printed, and must stay under 2 % of a core), which
#     draws again once uncovered (the time is printed); keys do not end an overlay
#     without --exit-on-activity;
#   - an overlay started by swayidle with --exit-on-activity: a key ends it
#     with exit 0 and never reaches the window below (wev); pointer motion
#     ends it too; with sway's idle protocol kept from reporting the user's
#     return, the overlay's own wl_keyboard gets the key and ends it (exit 0),
#     and its own wl_pointer the motion of a virtual pointer (exit 0);
#   - the compositor going away: one error line, exit 1.
set -u
source "$(dirname "$0")/wayland_lib.sh"
e2e_setup "$@"
program=$PROGRAM
probe=$PROBE

# Seconds the program has to end after SIGTERM (within one, counted in whole
# seconds); a sanitizer build's leak check at each process's end takes most
# of a second of its own.
stop_seconds=2
grep -qs '^GLIMMORA_SANITIZE:BOOL=ON' "$(dirname "$program")/CMakeCache.txt" && stop_seconds=5

# Runs the command to its end; sets CODE and LINES (its standard error).
run_to_end() {
    "$@" 2>"$WORK_DIR/end.err" &
    local pid=$!
    track_pid "$pid"
    wait_for_exit "$pid" 20
    CODE=$?
    LINES=$(cat "$WORK_DIR/end.err")
}

# --- Errors, each a single line, exit 1 -------------------------------------
# Two outputs side by side; a third, made at run time by `swaymsg
# create_output`, is set up beforehand at scale 2.
start_sway_outputs 2 'output HEADLESS-1 mode 1024x768 pos 0 0' \
    'output HEADLESS-2 mode 800x600 pos 1024 0' 'output HEADLESS-3 mode 800x600 scale 2 pos 0 768'

run_to_end env -u WAYLAND_DISPLAY "$program" --layer background
((CODE == 1)) || fail "without a display: exit code $CODE"
[[ "$LINES" == "Error: "*WAYLAND_DISPLAY* && $(wc -l <<<"$LINES") == 1 ]] ||
    fail "without a display: '$LINES'"

run_to_end "$program" --layer sideways --reflections 99 --output NOWHERE-7
((CODE == 1)) || fail "an unknown output: exit code $CODE"
expected="glimmora: --layer \"sideways\" is neither background nor overlay; using background
glimmora: --reflections 99 is outside 4 to 60; using 60
Error: there is no output NOWHERE-7; the outputs are: HEADLESS-1, HEADLESS-2"
[[ "$LINES" == "$expected" ]] || fail "an unknown output and bad values: '$LINES'"

if command -v weston >/dev/null; then
    runtime=$XDG_RUNTIME_DIR
    weston --backend=headless-backend.so --socket=weston-test --idle-time=0 \
        >"$WORK_DIR/weston.log" 2>&1 &
    weston_pid=$!
    track_pid "$weston_pid"
    deadline=$((SECONDS + 20))
    until [[ -S "$runtime/weston-test" ]]; do
        ((SECONDS < deadline)) || fail "weston did not start: $(tail -n3 "$WORK_DIR/weston.log")"
        sleep 0.05
    done
    run_to_end env WAYLAND_DISPLAY=weston-test "$program" --layer background
    ((CODE == 1)) || fail "without layer surfaces: exit code $CODE"
    [[ "$LINES" == "Error: "*zwlr_layer_shell_v1* && $(wc -l <<<"$LINES") == 1 ]] ||
        fail "without layer surfaces: '$LINES'"
    kill "$weston_pid"
    wait_for_exit "$weston_pid" 10 >/dev/null
else
    echo "weston is not installed: the compositor without layer surfaces is not tried"
fi

# --- The wallpaper on every output ------------------------------------------
start_program "$program" --layer background --reflections 10
wallpaper=$PROGRAM_PID
wait_for_figures "$wallpaper" 2
echo "HEADLESS-1 figure after $(wait_for_figure HEADLESS-1 1024x768 30) s"
echo "HEADLESS-2 figure after $(wait_for_figure HEADLESS-2 800x600 30) s"

# An output made while it runs: at scale 2 its 800 x 600 pixels are 400 x 300
# points, and the figure is drawn at the pixels' size.
created=$EPOCHREALTIME
swaymsg create_output >/dev/null
wait_for_figures "$wallpaper" 3
echo "HEADLESS-3 (scale 2) figure $(wait_for_figure HEADLESS-3 800x600 20 "$created") s after it was made"
# What it draws there is 800 x 600 pixels at buffer scale 2, not 400 x 300
# stretched: the buffers it gives the compositor say so.
WAYLAND_DEBUG=1 "$program" --layer background --output HEADLESS-3 2>"$WORK_DIR/protocol.log" &
scaled=$!
track_pid "$scaled"
deadline=$((SECONDS + 20))
until grep -q 'create_buffer(.*, 800, 600, ' "$WORK_DIR/protocol.log"; do
    ((SECONDS < deadline)) || fail "no 800 x 600 buffer on the scale-2 output: $(grep -m3 create_buffer "$WORK_DIR/protocol.log")"
    sleep 0.1
done
kill "$scaled"
wait_for_exit "$scaled" 5 >/dev/null
grep -q 'set_buffer_scale(2)' "$WORK_DIR/protocol.log" || fail "the scale-2 output's surface has no buffer scale 2"
grep -q 'create_buffer(.*, 400, 300, ' "$WORK_DIR/protocol.log" && fail "a 400 x 300 buffer on the scale-2 output"
# Its buffers have 8 bits a channel, as a window's do (wl_shm's XRGB8888 is
# 1, ARGB8888 0); EGL lists deeper configurations first.
format=$(grep -m1 -o 'create_buffer(.*, 800, 600, [0-9]*, [0-9]*)' "$WORK_DIR/protocol.log" |
    sed 's/.*, \([0-9]*\))$/\1/')
echo "the layer's buffer format: $format"
[[ "$format" == 0 || "$format" == 1 ]] || fail "the layer's buffers are of wl_shm format $format, not 8 bits a channel"

# --- An opaque overlay stops the frames under it ----------------------------
"$program" --layer overlay --output HEADLESS-1 --reflections 10 2>"$WORK_DIR/overlay.err" &
overlay=$!
track_pid "$overlay"
wait_for_figures "$overlay" 1
wait_for_figure HEADLESS-1 1024x768 30 >/dev/null
covered=$(figure_processes "$wallpaper" | awk '$1 == "HEADLESS-1" { print $2 }')
sleep 0.5  # the last frame before the overlay covered it
before=$(cpu_ticks "$covered")
sleep 5
used=$(awk -v t="$(($(cpu_ticks "$covered") - before))" -v hz="$(getconf CLK_TCK)" \
    'BEGIN { printf "%.2f", 100 * t / hz / 5 }')
echo "the wallpaper under the overlay used $used % of a core over 5 s"
more_than 2 "$used" || fail "the covered wallpaper used $used % of a core"
# Without --exit-on-activity keys do not end the overlay.
wtype -k x
sleep 1
kill -0 "$overlay" 2>/dev/null || fail "a key ended an overlay without --exit-on-activity"
kill "$overlay"
wait_for_exit "$overlay" "$stop_seconds"
code=$?
((code == 0)) || fail "the overlay ended with exit code $code on SIGTERM"
# Uncovered, the wallpaper draws again: a frame of it takes a tenth of a
# second of processor time or more here, against none while it waits. The
# time until it has is printed; the bound leaves room for a loaded machine.
before=$(cpu_ticks "$covered")
uncovered=$EPOCHREALTIME
deadline=$((SECONDS + 5))
until (($(cpu_ticks "$covered") - before >= 5)); do
    ((SECONDS < deadline)) || fail "the uncovered wallpaper did not draw again"
    sleep 0.02
done
echo "the uncovered wallpaper drew again after" \
    "$(elapsed_since "$uncovered") s"

figures=$(figure_processes "$wallpaper" | awk '{ print $2 }')
kill "$wallpaper"
wait_for_exit "$wallpaper" "$stop_seconds"
code=$?
((code == 0)) || fail "the wallpaper ended with exit code $code on SIGTERM"
for figure in $figures; do
    kill -0 "$figure" 2>/dev/null && fail "figure process $figure outlived the wallpaper"
done
[[ ! -s "$WORK_DIR/stderr" ]] || fail "the wallpaper wrote: $(cat "$WORK_DIR/stderr")"

# --- The screen saver: an overlay started by swayidle, ended by the user --
# It runs alone: only its figure can show on HEADLESS-1 (over the window
# below), so a figure there means the overlay is up.
start_key_window

swayidle -w timeout 600 "'$program' --layer overlay --exit-on-activity --reflections 10; echo \$? >'$WORK_DIR/saver.code'" \
    >"$WORK_DIR/swayidle.log" 2>&1 &
swayidle=$!
track_pid "$swayidle"
sleep 0.5  # swayidle registers its timeout
# ACTIVITY (a command) after swayidle has started the overlay and it shows.
saver_ends_on() {
    local what=$1 start code
    shift
    rm -f "$WORK_DIR/saver.code"
    kill -USR1 "$swayidle"
    wait_for_figure HEADLESS-1 1024x768 30 >/dev/null
    start=$EPOCHREALTIME
    "$@" >/dev/null
    deadline=$((SECONDS + 10))
    until [[ -s "$WORK_DIR/saver.code" ]]; do
        ((SECONDS < deadline)) || fail "$what did not end the overlay"
        sleep 0.02
    done
    code=$(cat "$WORK_DIR/saver.code")
    echo "$what ended the overlay with exit code $code after" \
        "$(elapsed_since "$start") s"
    ((code == 0)) || fail "$what: exit code $code"
}
saver_ends_on "a key" wtype b
grep -q "sym: b" "$WORK_DIR/wev.log" && fail "the key that ended the overlay reached the window below"
saver_ends_on "pointer motion" swaymsg 'seat seat0 cursor move 5 5'
kill "$swayidle"

# --- The overlay hears its own keys, the idle protocol ruled out ------------
# Starts an overlay on HEADLESS-1 with its protocol log in LOG and, once its
# figure shows, sends the input (INPUT...): the overlay must end with exit
# code 0, its log must have the EVENT (a pattern) of its own, and the idle
# protocol must not have reported the user's return.
overlay_ends_on_its_own() {
    local what=$1 event=$2 log=$3 own start code
    shift 3
    WAYLAND_DEBUG=client "$program" --layer overlay --exit-on-activity --output HEADLESS-1 \
        --reflections 10 2>"$log" &
    own=$!
    track_pid "$own"
    wait_for_figure HEADLESS-1 1024x768 30 >/dev/null
    start=$EPOCHREALTIME
    "$@" >/dev/null || fail "$what: the input was not sent"
    wait_for_exit "$own" 10
    code=$?
    echo "$what ended the overlay with exit code $code after" \
        "$(elapsed_since "$start") s"
    ((code == 0)) || fail "$what: exit code $code"
    echo "$what: $(grep -cE "$event" "$log") events $event in the overlay's log"
    grep -qE "$event" "$log" || fail "$what: the overlay received no $event"
    grep -qE '\.resumed\(' "$log" &&
        fail "the idle protocol reported the user's return: $what was not what ended the overlay"
}

# Waits until sway's seat has the CAPABILITIES (a pattern; 1 pointer, 2
# keyboard) that bring WHAT.
wait_for_seat() {
    local deadline=$((SECONDS + 10))
    until swaymsg -t get_seats | grep -q "\"capabilities\": $1"; do
        ((SECONDS < deadline)) || fail "the seat never got $2: $(swaymsg -t get_seats)"
        sleep 0.05
    done
}

# sway is told to wake from idle only on a switch, which no test has, so its
# idle protocol never reports the user's return. sway 1.10 takes that
# setting but wakes on any input all the same: there an idle inhibitor on
# the window below keeps the seat from going idle at all. A keyboard with
# its keymap is on the seat before the overlay starts: only the seat's first
# capabilities, sent as it is bound, tell the overlay of it.
swaymsg 'seat seat0 idle_wake switch' >/dev/null
swaymsg '[app_id="wev"] inhibit_idle open' >/dev/null || fail "sway does not inhibit idle for the window below"
wtype -k F24 -s 86400000 &
track_pid $!
wait_for_seat '[1-9]' "a keyboard"
overlay_ends_on_its_own "its own key" 'wl_keyboard[@#][0-9]+\.key\(' "$WORK_DIR/keys.log" wtype c
grep -m1 -E 'wl_seat[@#][0-9]+\.capabilities\(' "$WORK_DIR/keys.log" | grep -q 'capabilities([1-9]' ||
    fail "the seat's first capabilities had no keyboard: $(grep -m1 capabilities "$WORK_DIR/keys.log")"
grep -q "sym: c" "$WORK_DIR/wev.log" && fail "the key that ended the overlay reached the window below"

# ... and its own pointer: a virtual pointer is on the seat before the overlay
# starts (headless sway has no pointer of its own), and moves under it.
# sway 1.10 gives the overlay no pointer focus at all (no enter, neither
# under a virtual pointer nor `seat cursor move`, while a window gets both):
# there its pointer is not tried.
version=$(sway --version | sed -n 's/^sway version \([0-9]*\.[0-9]*\).*/\1/p')
if [[ $(printf '%s\n' "$version" 1.10 | sort -V | head -n1) == 1.10 ]]; then
    echo "sway $version: the overlay's own pointer not tried (sway gives it no pointer focus)"
else
    "$WAYLAND_HELPER" hold &
    track_pid $!
    wait_for_seat 3 "a pointer"
    overlay_ends_on_its_own "its own pointer's motion" 'wl_pointer[@#][0-9]+\.motion\(' "$WORK_DIR/motion.log" \
        "$WAYLAND_HELPER" motion 7 5
fi

# --- The compositor going away ends the program: one line, exit 1 ----------
start_program "$program" --layer background
wait_for_figures "$PROGRAM_PID" 3
kill "$SWAY_PID"
wait_for_exit "$PROGRAM_PID" 10
code=$?
((code == 1)) || fail "the compositor went away: exit code $code"
[[ "$(cat "$WORK_DIR/stderr")" == "Error: the Wayland compositor has gone away" ]] ||
    fail "the compositor went away: '$(cat "$WORK_DIR/stderr")'"
echo PASS
