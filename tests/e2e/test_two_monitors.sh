#!/usr/bin/env bash
# Two monitors on one real X server (Xorg with the dummy driver, needs root;
# skipped without). One start of the server serves every check:
# - the rig: XRandR lists both monitors of each layout, and a monitor cropped
#   from one screenshot is what `import -crop` takes of its rectangle;
# - the program's full screen covers exactly the primary monitor, in layout B
#   (primary at +800+0) and A, and shows a whole figure centred on it while
#   the other monitor keeps the root's grey; F1's window opens on the primary
#   monitor; Escape ends it with exit code 0;
# - under the real screen-saver daemon (layout A) each monitor gets its own
#   hack drawing a whole figure centred on it; with a monitor switched off
#   meanwhile, one key still ends every hack with exit code 0.
set -u
source "$(dirname "$0")/saver_lib.sh"
e2e_setup "$@"
((EUID == 0)) || { echo "SKIP: Xorg with the dummy driver needs root"; exit 77; }
command -v Xorg >/dev/null || fail "Xorg is not installed (tools/install-deps.sh)"
start_two_monitors

# Waits up to TIMEOUT seconds for the monitor RECT to show a whole figure
# centred on it: every quarter about its centre lit, and the crop turned by
# 72 degrees matching itself. Leaves the crop in FILE.
wait_for_monitor_figure() {
    local rect=$1 file=$2 deadline=$((SECONDS + $3))
    until window_shot root "$WORK_DIR/root.png" && crop_rect "$WORK_DIR/root.png" "$rect" "$file" &&
        awk '{ for (i = 1; i <= 4; i++) if ($i <= 4) exit 1 }' <<<"$("$PROBE" quadrants "$file")" &&
        more_than 3 "$("$PROBE" turn "$file" 72)"; do
        if ((SECONDS >= deadline)); then
            echo "monitor $rect: quarters $("$PROBE" quadrants "$file" 2>&1)," \
                "mismatch $("$PROBE" turn "$file" 72 2>&1) turned by 72 degrees" >&2
            return 1
        fi
        sleep 0.2
    done
    echo "monitor $rect: whole figure, mismatch $("$PROBE" turn "$file" 72) turned by 72 degrees"
}

# The rectangle shows nothing but the root's grey.
expect_grey() {
    local rect=$1 what=$2 colours
    crop_rect "$WORK_DIR/root.png" "$rect" "$WORK_DIR/grey.png"
    colours=$(convert "$WORK_DIR/grey.png" -unique-colors -depth 8 txt:- | tail -n +2)
    [[ $(wc -l <<<"$colours") == 1 && $colours == *"$ROOT_GREY"* ]] ||
        fail "$what: $rect is not the root's grey alone: $(head -n 3 <<<"$colours" | tr '\n' ' ')"
}

# --- The rig ------------------------------------------------------------------
for layout in A B; do
    use_layout "$layout"
    echo "layout $layout: $(listed_monitors) (xrandr: $(xrandr --listmonitors | head -n1))"
done
xsetroot -mod 7 5 -fg '#c04020' -bg '#2040c0'
window_shot root "$WORK_DIR/root.png" || fail "no screenshot of the root"
for rect in $(layout_monitors B); do
    crop_rect "$WORK_DIR/root.png" "$rect" "$WORK_DIR/crop.png"
    import -window root -crop "$rect" +repage "$WORK_DIR/import.png"
    difference=$(compare -metric AE "$WORK_DIR/crop.png" "$WORK_DIR/import.png" null: 2>&1)
    [[ $difference == 0 ]] || fail "the crop of $rect differs from import's in $difference pixels"
    [[ $("$PROBE" size "$WORK_DIR/crop.png") == "${rect%%+*}" ]] || fail "the crop of $rect has another size"
done
echo "crops: each monitor's crop equals import's crop of its rectangle"
xsetroot -solid "$ROOT_GREY"

# --- The program's full screen --------------------------------------------------
for layout in B A; do
    use_layout "$layout"
    read -r primary second <<<"$(layout_monitors "$layout")"
    start_program "$PROGRAM"
    id=$(wait_for_window '^Glimmora$' 30) || fail "layout $layout: no window"
    geometry=$(window_geometry "$id")
    [[ $geometry == "$primary" ]] ||
        fail "layout $layout: the full-screen window is $geometry, the primary monitor $primary"
    echo "layout $layout: full screen at $geometry, the primary monitor"
    wait_for_monitor_figure "$primary" "$WORK_DIR/primary.png" 30 || fail "layout $layout: no figure"
    expect_grey "$second" "layout $layout, full screen"
    if [[ $layout == B ]]; then
        send_keys "$id" F1
        windowed=$(wait_for_new_window '^Glimmora$' "$id" 30) || fail "F1 gave no window"
        read -r size x y <<<"$(window_geometry "$windowed" | tr 'x+' '  ' | awk '{print $1 "x" $2, $3, $4}')"
        read -r px py <<<"$(tr 'x+' '  ' <<<"$primary" | awk '{print $3, $4}')"
        ((x >= px && x < px + 1024 && y >= py && y < py + 768)) ||
            fail "F1's window ($size at $x,$y) is not on the primary monitor ($primary)"
        echo "F1: a window of $size at $x,$y, on the primary monitor"
        id=$windowed
    fi
    send_keys "$id" Escape
    expect_exit 0 "layout $layout, Escape"
done

# --- Under the screen-saver daemon ----------------------------------------------
use_layout A
saver_begin
install_build_hack
hack=$HACK
start_daemon "$hack --root"
as_saver_user xscreensaver-command -activate >/dev/null 2>&1 || fail "the daemon refused to activate"
hacks_running() {
    pids=$(hack_pids "$hack" | tr '\n' ' ')
    (($(wc -w <<<"$pids") == 2))
}
wait_for 20 hacks_running || fail "not two hacks but '$(hack_pids "$hack" | tr '\n' ' ')': $(tail -n 30 "$DAEMON_LOG")"
echo "daemon: hacks $pids"
for rect in $(layout_monitors A); do
    wait_for_monitor_figure "$rect" "$WORK_DIR/monitor.png" 30 ||
        fail "daemon: no whole figure on $rect: $(tail -n 30 "$DAEMON_LOG")"
done
# A monitor switched off under the daemon: nothing crashes or hangs; every
# hack, the one that lost its monitor too, still ends with exit code 0.
xrandr --output DUMMY1 --off || fail "xrandr could not switch the second monitor off"
sleep 3
echo "second monitor switched off: hacks now $(hack_pids "$hack" | tr '\n' ' ')"
xdotool key space
# How a hack ended: seen by the reaper, or (for one the daemon itself waited
# for, as when its monitor went) in the daemon's log.
ending_of() {
    local pid=$1 status
    hack_ending "$pid" && return 0
    status=$(grep -a "child pid $pid " "$DAEMON_LOG" | sed -n 's/.* with status \([0-9]*\).*/\1/p')
    [[ -n $status ]] && echo "exit $status"
}
for pid in $pids; do
    wait_for_end_ms "$pid" 10 >/dev/null || fail "daemon: hack $pid still runs 10 s after the key"
    ending=$(ending_of "$pid") ||
        fail "daemon: the end of hack $pid was not seen: $(grep -a "$pid" "$DAEMON_LOG")"
    [[ $ending == "exit 0" ]] || fail "daemon: hack $pid ended with $ending"
done
echo "daemon: one key ended both hacks with exit code 0"
complaints=$(daemon_complaints) && fail "the daemon complains: $complaints"
echo "PASS"
