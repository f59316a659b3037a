#!/usr/bin/env bash
# glimmora.scr /s under Wine on a real X server with two monitors (Xorg with
# the dummy driver, needs root; skipped without), one start of the server
# for both layouts: each monitor gets a window of its own that covers it
# exactly and shows a whole figure centred on it (turned by 72 degrees it
# matches itself), the root's grey stays where no monitor is, the activation
# passing between the saver's own windows does not end it, and a key on
# either monitor or a mouse move over the second one ends it with exit code
# 0. With UseMirrors 0 both monitors lose the mirror symmetry. A monitor
# switched off while it runs neither ends nor hangs it.
#
#   test_saver_monitors.sh PATH/TO/glimmora.scr
set -uo pipefail

saver=$(realpath "${1:?usage: $0 glimmora.scr}")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/saver_session.sh"
((EUID == 0)) || { echo "SKIP: Xorg with the dummy driver needs root"; exit 77; }
command -v Xorg >/dev/null || fail "Xorg is not installed (tools/install-deps.sh)"

begin_work_dir
start_two_monitors
make_wine_prefix "${WINEPREFIX:-$WORK_DIR/wine-prefix}"
on_cleanup stop_wine
key='HKCU\Software\Glimmora'

# The saver's windows as "ID GEOMETRY" lines.
saver_windows() {
    local id
    for id in $(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null); do
        echo "$id $(window_geometry "$id")"
    done
}

# The saver has one window on each monitor of LAYOUT, covering it exactly.
covers_monitors() {
    local layout=$1 rect
    program_running || fail "the saver ended early ($(saver_log_tail))"
    local windows
    windows=$(saver_windows)
    [[ $(grep -c . <<<"$windows") == 2 ]] || return 1
    for rect in $(layout_monitors "$layout"); do
        grep -q " $rect\$" <<<"$windows" || return 1
    done
}

# The mismatch of monitor RECT's crop of the screenshot SHOT with itself
# turned by 72 degrees; fails when the crop shows no drawn figure.
monitor_mismatch() {
    local shot=$1 rect=$2 crop="$WORK_DIR/monitor.ppm"
    convert "$shot" -crop "$rect" +repage -depth 8 "ppm:$crop" || fail "cannot crop $rect"
    python3 "$here/screen_check.py" drawn "$crop" >/dev/null || return 1
    python3 "$here/screen_check.py" turn "$crop" 72
}

# Waits up to 60 s for both monitors to be drawn; sets mismatches to each
# one's mismatch at 72 degrees, the primary's first.
both_drawn() {
    local layout=$1 shot="$WORK_DIR/screen.ppm" deadline=$((SECONDS + 60)) rect mismatch
    while :; do
        screenshot "$shot"
        mismatches=()
        for rect in $(layout_monitors "$layout"); do
            mismatch=$(monitor_mismatch "$shot" "$rect") || break
            mismatches+=("$mismatch")
        done
        ((${#mismatches[@]} == 2)) && return 0
        program_running || fail "the saver ended before drawing ($(saver_log_tail))"
        ((SECONDS < deadline)) || fail "layout $layout: not both monitors drawn within 60 s"
        sleep 0.5
    done
}

# Where no monitor is, the root's grey and nothing else.
expect_gap_grey() {
    local layout=$1 colours
    colours=$(convert "$WORK_DIR/screen.ppm" -crop "$(layout_gap "$layout")" +repage \
        -unique-colors -depth 8 txt:- | tail -n +2)
    [[ $(grep -c . <<<"$colours") == 1 && $colours == *"$ROOT_GREY"* ]] ||
        fail "layout $layout: drawn where no monitor is: $(head -n 2 <<<"$colours" | tr '\n' ' ')"
}

# Starts "/s" in LAYOUT with the cursor on the primary monitor's centre and
# waits until it covers both monitors and draws on both (both_drawn). Not to
# be run in $(...): the saver must be a child of the test's own shell.
start_on_monitors() {
    local layout=$1 primary second
    read -r primary second <<<"$(layout_monitors "$layout")"
    local geometry=(${primary//[x+]/ })
    xdotool mousemove $((geometry[2] + geometry[0] / 2)) $((geometry[3] + geometry[1] / 2))
    start_saver /s
    wait_for 90 covers_monitors "$layout" ||
        fail "layout $layout: windows $(saver_windows | tr '\n' ' '), not one on each monitor"
    both_drawn "$layout"
}

# Runs ACTION... on the running saver and expects exit code 0 within 5 s.
ends_with_0() { saver_ends_within 5000 "$@"; }

# The id of the saver's window on monitor INDEX (0: the primary) of LAYOUT.
monitor_window() {
    local rects=($(layout_monitors "$1"))
    saver_windows | awk -v rect="${rects[$2]}" '$2 == rect { print $1 }'
}

wine reg delete "$key" /f >/dev/null 2>&1
for layout in A B; do
    # Wine reads the monitors when its server starts.
    stop_wine
    use_layout "$layout"
    start_on_monitors "$layout"
    primaryMismatch=${mismatches[0]} secondMismatch=${mismatches[1]}
    echo "layout $layout: windows $(saver_windows | cut -d' ' -f2 | tr '\n' ' ')"
    echo "layout $layout: mismatch at 72 degrees $primaryMismatch (primary), $secondMismatch (second)"
    for mismatch in "$primaryMismatch" "$secondMismatch"; do
        more_than 3 "$mismatch" || fail "layout $layout: a monitor's figure is not centred on it"
    done
    expect_gap_grey "$layout"
    if [[ $layout == A ]]; then
        ends_with_0 "layout A, a key on the primary monitor" send_keys "$(monitor_window A 0)" space
    else
        xdotool windowfocus --sync "$(monitor_window B 1)" || fail "cannot focus the second window"
        sleep 2
        program_running || fail "the focus passing to the second monitor's window ended the saver"
        echo "layout B: the focus passed to the second monitor's window; still running"
        ends_with_0 "layout B, a key on the second monitor" send_keys "$(monitor_window B 1)" space
    fi
done

# Without mirrors, on both monitors (layout B still).
wine reg add "$key" /v UseMirrors /t REG_DWORD /d 0 /f >/dev/null 2>&1 || fail "reg add failed"
start_on_monitors B
primaryPlain=${mismatches[0]} secondPlain=${mismatches[1]}
echo "UseMirrors 0: mismatch at 72 degrees $primaryPlain (primary), $secondPlain (second)"
awk -v a="$primaryPlain" -v b="$secondPlain" -v m="$primaryMismatch" -v n="$secondMismatch" \
    'BEGIN { exit !(a > 2 * m + 1.5 && b > 2 * n + 1.5) }' ||
    fail "UseMirrors 0 left the mirror symmetry on a monitor"
read -r _ second <<<"$(layout_monitors B)"
secondAt=(${second//[x+]/ })
ends_with_0 "a mouse move over the second monitor" \
    xdotool mousemove $((secondAt[2] + 100)) $((secondAt[3] + 100))
wine reg delete "$key" /f >/dev/null 2>&1

# A monitor switched off while the saver runs: it goes on, and ends on a key.
stop_wine
use_layout A
start_on_monitors A
xrandr --output DUMMY1 --off || fail "xrandr could not switch the second monitor off"
sleep 3
program_running || fail "the saver ended when a monitor went ($(saver_log_tail))"
echo "second monitor switched off: still running"
ends_with_0 "a key after a monitor went" send_keys "$(monitor_window A 0)" space
echo "PASS: a whole centred figure on each monitor in both layouts, ended from either"
