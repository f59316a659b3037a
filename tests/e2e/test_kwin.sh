#!/usr/bin/env bash
# The program's layer surfaces on KDE Plasma's compositor, one headless KWin
# (its virtual backend, two 1024 x 768 outputs side by side) for the whole
# script; its start-up time is printed:
#   - background: each output's screenshot a whole figure centred on it;
#   - an output switched off and on again (KWin's output management): its
#     figure process ends, a new one draws within 2 s of the output's return,
#     and the other output's figure keeps its process throughout;
#   - an overlay with --exit-on-activity, over a window that prints the keys
#     it gets (wev): a key typed through KWin's fake input reaches the
#     overlay's own wl_keyboard and ends it (exit 0) and not the window
#     below; in a second run pointer motion reaches its own wl_pointer and
#     ends it. A full-screen SDL window (the standalone program) inhibits
#     idle meanwhile, so KWin's idle protocol cannot be what ended them;
#   - with nothing inhibiting idle, pointer motion on the other output,
#     which never reaches the overlay's surface, ends it through the idle
#     protocol's "resumed" (ext-idle-notify, the one bound where both are);
#   - KWin killed (SIGKILL) under the wallpaper and the standalone program
#     (an SDL Wayland window) at once: each writes one line and exits 1
#     within 2 s, and no process of the program is left.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wayland_lib.sh"
e2e_setup "$@"
program=$PROGRAM
probe=$PROBE
helper=$WAYLAND_HELPER
command -v kwin_wayland >/dev/null || { echo "SKIP: kwin_wayland is not installed"; exit 77; }
[[ -x "$helper" ]] || fail "no Wayland helper: '$helper'"

# Seconds the program has to end (after SIGTERM or once its compositor is
# gone), and an output's figure to come back. The test runs in the Release
# build only (tests/CMakeLists.txt).
bound=2

# --- KWin ------------------------------------------------------------------
start_kwin 2 1024x768
started=$EPOCHREALTIME
echo "KWin answered $KWIN_SECONDS s after it was started"
kwin=$KWIN_PID
take_screenshot() { kwin_screenshot "$@"; }
# KWin's screenshots come from an effect that needs OpenGL compositing. KWin
# 6's virtual outputs composite with OpenGL only on a DRM render node, which
# machines without a GPU lack; there it composites with QPainter and offers
# no screenshot. Then the figures' frames are checked, not their pictures.
if ! kwin_screenshot Virtual-0 "$WORK_DIR/first.png" 2>"$WORK_DIR/first-shot.err"; then
    grep -q "No such object path '/org/kde/KWin/ScreenShot2'" "$WORK_DIR/first-shot.err" ||
        fail "KWin's screenshot failed: $(cat "$WORK_DIR/first-shot.err")"
    echo "$(kwin_wayland --version 2>/dev/null) offers no screenshots here (QPainter compositing, no render node):" \
        "the figures' frames are checked, not their pictures"
    wait_for_figure() { :; }
fi

figure_on() {
    figure_processes "$1" | awk -v output="$2" '$1 == output { print $2 }'
}

# --- The wallpaper on both outputs -----------------------------------------
# Each figure process counts the frames it presents (the frame counter of
# tools/measure-layers.sh, in a file of its own), so the test sees its first
# frame at once; a screenshot takes KWin seconds on a loaded machine.
counter="$(dirname "$program")/glimmora_frame_counter.so"
[[ -f "$counter" ]] || fail "no frame counter: '$counter'"
frames_of() { { tr -d ' \n' <"$WORK_DIR/frames.$1"; } 2>/dev/null || echo 0; }
# Waits for the first frame of each figure process PID...; prints the
# seconds from START until each was seen, in order, on one line.
first_frames() {
    local start=$1 pid deadline=$((SECONDS + 20))
    shift
    local -A seen=()
    while ((${#seen[@]} < $#)); do
        for pid in "$@"; do
            [[ -z ${seen[$pid]:-} ]] && (($(frames_of "$pid") > 0)) && seen[$pid]=$(elapsed_since "$start")
        done
        ((SECONDS < deadline)) || fail "figure processes $* present no frame (seen: ${!seen[*]})"
        sleep 0.02
    done
    for pid in "$@"; do echo -n "${seen[$pid]} "; done
}
GLIMMORA_FRAME_COUNT_FILE="$WORK_DIR/frames.%p" LD_PRELOAD=$counter \
    start_program "$program" --layer background --reflections 10
wallpaper=$PROGRAM_PID
wait_for_figures "$wallpaper" 2
# (A test function that fails inside $(...) ends only that subshell.)
firsts=$(first_frames "$started" "$(figure_on "$wallpaper" Virtual-0)" "$(figure_on "$wallpaper" Virtual-1)") ||
    exit 1
read -r first0 first1 <<<"$firsts"
echo "first frames $first0 s (Virtual-0) and $first1 s (Virtual-1) after KWin answered"
for output in Virtual-0 Virtual-1; do
    shown=$(wait_for_figure $output 1024x768 30 "$started") || exit 1
    [[ -z $shown ]] ||
        echo "$output: a whole figure centred on it in a screenshot asked for $shown s after KWin answered"
done

# --- An output switched off and on again ------------------------------------
kept=$(figure_on "$wallpaper" Virtual-0)
switched=$(figure_on "$wallpaper" Virtual-1)
"$helper" output Virtual-1 off || fail "KWin did not switch Virtual-1 off"
wait_for 10 has_ended "$switched" || fail "the figure of Virtual-1 outlived its output"
echo "Virtual-1 off: its figure ($switched) ended; $(figure_processes "$wallpaper" | wc -l) figure left"
[[ "$(figure_processes "$wallpaper")" == "Virtual-0 $kept" ]] ||
    fail "with Virtual-1 off the figures are: $(figure_processes "$wallpaper")"
asked=$EPOCHREALTIME
"$helper" output Virtual-1 on || fail "KWin did not switch Virtual-1 on"
# Back once KWin says it has applied the change.
back=$EPOCHREALTIME
echo "Virtual-1 on again: KWin applied it $(elapsed_since "$asked") s after it was asked"
wait_for_figures "$wallpaper" 2
new=$(figure_on "$wallpaper" Virtual-1)
echo "  its new figure ($new) started after $(elapsed_since "$back") s"
drawn=$(first_frames "$back" "$new") || exit 1
drawn=${drawn% }
ticks=$(cpu_ticks "$new")
shown=$(wait_for_figure Virtual-1 1024x768 20 "$back") || exit 1
echo "  its first frame after $drawn s (its processor time by then $(awk -v t="$ticks" \
    -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.2f", t / hz }') s)${shown:+; a screenshot asked for after $shown s showed it}"
# The new figure's start takes 0.4 s of processor time here.
returnBound=$(load_scaled_bound "$bound")
echo "  the bound: $returnBound s (load average $(cut -d' ' -f1 /proc/loadavg) on $(nproc) cores)"
more_than "$returnBound" "$drawn" || fail "the figure of Virtual-1 took $drawn s to come back"
[[ "$new" != "$switched" ]] || fail "Virtual-1's figure was never replaced"
[[ "$(figure_on "$wallpaper" Virtual-0)" == "$kept" ]] ||
    fail "Virtual-0's figure changed from $kept to $(figure_on "$wallpaper" Virtual-0)"
kill "$wallpaper"
wait_for_exit "$wallpaper" "$bound"
code=$?
((code == 0)) || fail "the wallpaper ended with exit code $code on SIGTERM"
[[ ! -s "$WORK_DIR/stderr" ]] || fail "the wallpaper wrote: $(cat "$WORK_DIR/stderr")"

# --- The screen saver ended by its own key and its own pointer --------------
# A fake-input client that stays: the seat has a pointer while one is
# connected, and the overlay must see it from its start.
"$helper" hold &
track_pid $!
"$helper" motion -4000 0 || fail "no pointer motion through fake input"
# The standalone program full screen on Virtual-0: its window inhibits idle,
# and while it does KWin's idle protocol reports nothing.
GLIMMORA_FRAME_COUNT_FILE="$WORK_DIR/frames.inhibitor" LD_PRELOAD=$counter SDL_VIDEODRIVER=wayland \
    "$program" 2>"$WORK_DIR/inhibitor.err" &
inhibitor=$!
track_pid "$inhibitor"
wait_for 30 eval '(($(frames_of inhibitor) > 0))' || fail "the standalone program presents no frame"
wait_for_figure Virtual-0 1024x768 30 >/dev/null
# The window below that gets keys: it has the keyboard, and a key reaches it.
stdbuf -oL wev >"$WORK_DIR/wev.log" 2>&1 &
track_pid $!
deadline=$((SECONDS + 20))
until grep -q "sym: a" "$WORK_DIR/wev.log"; do
    ((SECONDS < deadline)) || fail "the window below never got a key: $(tail -n3 "$WORK_DIR/wev.log")"
    "$helper" key 30
    sleep 0.3
done

# Runs an overlay on Virtual-0 with the protocol log of its connection and,
# once it shows and its log has a line matching READY (the keyboard's or the
# pointer's enter: the overlay is what they go to), the helper's STEPS;
# sets CODE and LOG.
overlay_ended_by() {
    local what=$1 ready=$2 start pid
    shift 2
    LOG="$WORK_DIR/overlay-${what// /-}.log"
    WAYLAND_DEBUG=client "$program" --layer overlay --exit-on-activity --output Virtual-0 \
        --reflections 10 2>"$LOG" &
    pid=$!
    track_pid "$pid"
    wait_for_figures "$pid" 1
    wait_for 30 grep -qE "$ready" "$LOG" || fail "$what: no '$ready' in the overlay's log"
    wait_for 30 grep -qE 'wl_surface[@#][0-9]+\.attach\(' "$LOG" || fail "$what: the overlay drew nothing"
    wait_for_figure Virtual-0 1024x768 30 >/dev/null
    start=$EPOCHREALTIME
    "$helper" "$@" || fail "$what: the helper failed"
    wait_for_exit "$pid" 10
    CODE=$?
    echo "$what ended the overlay with exit code $CODE after $(elapsed_since "$start") s"
    ((CODE == 0)) || fail "$what: exit code $CODE"
}
events() { grep -cE "$1" "$LOG"; }
# Objects in a protocol log: wl_keyboard@12 up to libwayland 1.22, wl_keyboard#12 from 1.23.
keys='wl_keyboard[@#][0-9]+\.key\('
motions='wl_pointer[@#][0-9]+\.motion\('
idle='ext_idle_notification_v1[@#][0-9]+\.(idled|resumed)\('
keyboardEnter='wl_keyboard[@#][0-9]+\.enter\('
pointerEnter='wl_pointer[@#][0-9]+\.enter\('

overlay_ended_by "a key" "$keyboardEnter" key 48
echo "  its log: $(events "$keys") key events, $(events "$idle") idle events"
((($(events "$keys")) > 0)) || fail "the overlay's wl_keyboard got no key"
((($(events "$idle")) == 0)) || fail "the idle protocol reported: the key's own path was not what ended it"
grep -q "sym: b" "$WORK_DIR/wev.log" && fail "the key that ended the overlay reached the window below"

overlay_ended_by "pointer motion" "$pointerEnter" motion 5 5
echo "  its log: $(events "$motions") pointer motions, $(events "$idle") idle events"
((($(events "$motions")) > 0)) || fail "the overlay's wl_pointer got no motion"
((($(events "$idle")) == 0)) || fail "the idle protocol reported: the motion's own path was not what ended it"
kill "$inhibitor"
wait_for_exit "$inhibitor" "$bound" >/dev/null

# --- The screen saver ended by the idle protocol ----------------------------
# The pointer on Virtual-1, beside the overlay: its motion never reaches the
# overlay's surface, only KWin's idle protocol tells of it.
"$helper" motion 2000 0 || fail "no pointer motion through fake input"
overlay_ended_by "motion beside the overlay" "$keyboardEnter" wait 300 motion 0 5
echo "  its log: $(grep -cE 'get_idle_notification\(' "$LOG") idle watch," \
    "$(events 'ext_idle_notification_v1[@#][0-9]+\.resumed\(') resumed, $(events "$motions") pointer motions"
grep -qE 'ext_idle_notifier_v1[@#][0-9]+\.get_idle_notification\(' "$LOG" ||
    fail "the overlay did not watch ext-idle-notify"
grep -qE 'org_kde_kwin_idle[@#][0-9]+\.get_idle_timeout\(' "$LOG" &&
    fail "the overlay watched KDE's idle protocol beside ext-idle-notify"
grep -qE 'ext_idle_notification_v1[@#][0-9]+\.resumed\(' "$LOG" || fail "no resumed event ended the overlay"
((($(events "$motions") + $(events "$keys")) == 0)) || fail "input reached the overlay itself"

# --- KWin killed under the wallpaper and the standalone program -------------
start_program "$program" --layer background --reflections 10
wallpaper=$PROGRAM_PID
wait_for_figures "$wallpaper" 2
GLIMMORA_FRAME_COUNT_FILE="$WORK_DIR/frames.window" LD_PRELOAD=$counter SDL_VIDEODRIVER=wayland \
    "$program" 2>"$WORK_DIR/window.err" &
window=$!
track_pid "$window"
wait_for_figure Virtual-0 1024x768 30 >/dev/null
wait_for_figure Virtual-1 1024x768 30 >/dev/null
wait_for 30 eval '(($(frames_of window) > 0))' || fail "the standalone program presents no frame"
figures=$(figure_processes "$wallpaper" | awk '{ print $2 }')
# The bound grows with the load, as an output's return does (waits take
# whole seconds).
killBound=$(load_scaled_bound "$bound")
killWait=$(awk -v b="$killBound" 'BEGIN { printf "%d", b == int(b) ? b : int(b) + 1 }')
kill -KILL "$kwin"
killed=$EPOCHREALTIME
wait_for_exit "$wallpaper" "$killWait"
code=$?
echo "KWin killed: the wallpaper exit code $code after $(elapsed_since "$killed") s: $(cat "$WORK_DIR/stderr")"
((code == 1)) || fail "KWin killed: the wallpaper's exit code $code (124: still running after $killWait s)"
[[ "$(cat "$WORK_DIR/stderr")" == "Error: the Wayland compositor has gone away" ]] ||
    fail "KWin killed: the wallpaper wrote '$(cat "$WORK_DIR/stderr")'"
wait_for_exit "$window" "$killWait"
code=$?
ended=$(elapsed_since "$killed")
echo "KWin killed: the standalone program's exit code $code after $ended s: $(cat "$WORK_DIR/window.err")"
((code == 1)) || fail "KWin killed: the standalone program's exit code $code"
more_than "$killBound" "$ended" ||
    fail "KWin killed: the standalone program took $ended s to end (the bound: $killBound s)"
[[ "$(cat "$WORK_DIR/window.err")" == "Error: the Wayland compositor has gone away" ]] ||
    fail "KWin killed: the standalone program wrote '$(cat "$WORK_DIR/window.err")'"
for figure in $figures; do
    has_ended "$figure" || fail "KWin killed: figure process $figure runs on"
done
echo PASS
