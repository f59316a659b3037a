#!/usr/bin/env bash
# The hack draws nothing while its window cannot be seen, and draws again as
# soon as it can: its window unmapped (from the start, and later resized
# while unmapped: the figure comes back at the new size), the window above it
# unmapped (a dialog minimised with its preview inside), and its window
# wholly covered by another. While it does not draw it sleeps in the kernel,
# and still ends with exit code 0 on SIGTERM and with exit code 1 when its
# window is destroyed. On the root window (--root without a saver window),
# covered wholly, it draws on.
set -u
source "$(dirname "$0")/saver_lib.sh"
e2e_setup "$@"
start_xvfb

# The hack settles in a wait for messages and uses almost no processor time
# over 5 s. The bound, 10 ticks (2 % of a core), is generous: the wait looks
# for console signals ten times a second, which costs a tick or two, while
# one drawing hack takes a large part of a core on the software renderer.
expect_idle() {
    local what=$1 before ticks
    wait_until_blocked || fail "$what: the hack never settled in a wait"
    before=$(cpu_ticks "$PROGRAM_PID")
    sleep 5 # the span over which the processor time is measured
    ticks=$(($(cpu_ticks "$PROGRAM_PID") - before))
    echo "$what: $ticks ticks of processor time in 5 s"
    ((ticks <= 10)) || fail "$what: still busy ($ticks ticks in 5 s)"
}

# Differs from the picture BEFORE (one of another size does by its size).
differs_from() {
    local file=$1 before=$2
    [[ $("$PROBE" size "$file") != $("$PROBE" size "$before") ]] ||
        more_than "$("$PROBE" diff "$file" "$before")" 0
}

# From now, the window shows within a second (more for a sanitizer build) a
# new frame: a lit figure centred in the window's WIDTHxHEIGHT, other than
# BEFORE (the last picture taken before the window went out of sight); and
# the frames go on (the next screenshot differs again). The time counts up to
# the end of the screenshot that showed the new frame, not its measuring.
# The first frame after a window is mapped again at a new size is now and
# then still one of the old size, as after any resize, so a frame not
# centred is passed over, as wait_for_filled_shot does.
expect_drawing_again() {
    local what=$1 size=$2 before=$3 started shotAt="" limit file="$WORK_DIR/again.png"
    local next="$WORK_DIR/again-next.png"
    started=$(now_ms)
    limit=$(time_limit_ms 1000 "$PROGRAM")
    while :; do
        (($(now_ms) - started <= limit + 10000)) || fail "$what: no new frame at $size"
        window_shot "$HOST_ID" "$file" || continue
        shotAt=$(now_ms)
        [[ $("$PROBE" size "$file") == "$size" ]] &&
            awk '{ for (i = 1; i <= 4; i++) if ($i <= 4) exit 1 }' <<<"$("$PROBE" quadrants "$file")" &&
            differs_from "$file" "$before" && more_than 3 "$("$PROBE" turn "$file" 72)" && break
    done
    echo "$what: a new frame at $size after $((shotAt - started)) ms"
    ((shotAt - started <= limit)) || fail "$what: took $((shotAt - started)) ms to draw again"
    until window_shot "$HOST_ID" "$next" && differs_from "$next" "$file"; do
        (($(now_ms) - started <= limit + 10000)) || fail "$what: one frame, then no more"
    done
}

# --- Unmapped from the start, mapped; unmapped, resized while unmapped,
# mapped again; SIGTERM while unmapped.
start_host_window 320x240
xdotool windowunmap --sync "$HOST_ID"
start_program "$PROGRAM" --window-id "$HOST_ID"
expect_idle "unmapped from the start"
xdotool windowmap --sync "$HOST_ID"
wait_for_filled_shot "$HOST_ID" 320x240 "$WORK_DIR/first.png" 72 || fail "no figure once mapped"
frames_running || fail "no frames once mapped"
xdotool windowunmap --sync "$HOST_ID"
expect_idle "unmapped"
xdotool windowsize "$HOST_ID" 400 300
xdotool windowmap --sync "$HOST_ID"
expect_drawing_again "mapped again" 400x300 "$WORK_DIR/first.png"
xdotool windowunmap --sync "$HOST_ID"
wait_until_blocked || fail "unmapped again: the hack never settled in a wait"
started=$(now_ms)
kill -TERM "$PROGRAM_PID"
expect_exit 0 "SIGTERM while unmapped"
elapsed=$(($(now_ms) - started))
((elapsed <= $(time_limit_ms 1000 "$PROGRAM"))) || fail "SIGTERM while unmapped took $elapsed ms"
[[ -s "$WORK_DIR/stderr" ]] && fail "SIGTERM while unmapped: $(cat "$WORK_DIR/stderr")"
echo "SIGTERM while unmapped: exit 0 after $elapsed ms"
kill "$HOST_PID"
wait "$HOST_PID" 2>/dev/null

# --- The window above it unmapped and mapped again; then the window
# destroyed while the hack waits.
start_host_window 320x240 child
dialog=$(xwininfo -id "$HOST_ID" -tree | awk '/Parent window id/ { print $4 }')
[[ $dialog == 0x* ]] || fail "no window above the host's: '$dialog'"
start_program "$PROGRAM" --window-id "$HOST_ID"
wait_for_filled_shot "$HOST_ID" 320x240 "$WORK_DIR/child.png" 72 || fail "no figure in the child"
xdotool windowunmap --sync "$dialog"
expect_idle "the window above unmapped"
xdotool windowmap --sync "$dialog"
expect_drawing_again "the window above mapped again" 320x240 "$WORK_DIR/child.png"
xdotool windowunmap --sync "$dialog"
wait_until_blocked || fail "the window above unmapped again: the hack never settled in a wait"
started=$(now_ms)
kill "$HOST_PID" # its connection closes, and the windows go with it
expect_exit 1 "window destroyed while unseen"
elapsed=$(($(now_ms) - started))
((elapsed <= $(time_limit_ms 2000 "$PROGRAM"))) ||
    fail "the hack took $elapsed ms to notice its unseen window had gone"
[[ $(wc -l <"$WORK_DIR/stderr") == 1 ]] && grep -qx "Error: .*$HOST_ID.*" "$WORK_DIR/stderr" ||
    fail "no single error line naming $HOST_ID: $(cat "$WORK_DIR/stderr")"
echo "window destroyed while unseen: exit 1 after $elapsed ms"

# Covers WINDOW (or root) with an opaque window on top of everything; sets
# COVER_PID (the helper keeps the cover until it is killed).
start_cover() {
    local deadline=$((SECONDS + 20))
    : >"$WORK_DIR/cover-id"
    "$X_HELPER" cover "$1" >"$WORK_DIR/cover-id" 2>>"$WORK_DIR/host.log" &
    COVER_PID=$!
    track_pid "$COVER_PID"
    until [[ -s "$WORK_DIR/cover-id" ]]; do
        kill -0 "$COVER_PID" 2>/dev/null || fail "the cover helper ended: $(cat "$WORK_DIR/host.log")"
        ((SECONDS < deadline)) || fail "no cover window"
        sleep 0.05
    done
}

# --- Wholly covered by another window, then uncovered.
start_host_window 320x240
start_program "$PROGRAM" --window-id "$HOST_ID"
wait_for_filled_shot "$HOST_ID" 320x240 "$WORK_DIR/covered.png" 72 || fail "no figure to cover"
start_cover "$HOST_ID"
expect_idle "covered"
kill "$COVER_PID"
wait "$COVER_PID" 2>/dev/null
expect_drawing_again "uncovered" 320x240 "$WORK_DIR/covered.png"
kill -TERM "$PROGRAM_PID"
expect_exit 0 "SIGTERM"
kill "$HOST_PID"
wait "$HOST_PID" 2>/dev/null

# --- The root window (--root without a saver window) counts as always seen:
# wholly covered, the hack draws on.
start_program env -u XSCREENSAVER_WINDOW "$PROGRAM" --root
wait_for_screen_figure 72 "$WORK_DIR/root.png" 20 || fail "no figure on the root window"
start_cover root
frames_running 50 || fail "the hack on the root window stopped drawing when covered"
echo "root window covered: still drawing"
kill -TERM "$PROGRAM_PID"
expect_exit 0 "SIGTERM on the root window"
echo "PASS"
