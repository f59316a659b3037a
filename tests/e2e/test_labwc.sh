#!/usr/bin/env bash
# The program's layer surfaces on labwc, headless, with two outputs side by
# side (1024 x 768 and 800 x 600, set through wlr-randr):
#   - background: one figure process per output, each output's screenshot a
#     whole figure centred on it; SIGTERM ends it all with exit 0;
#   - an overlay with --exit-on-activity over a window that has the keyboard
#     (wev): its figure shows on its output; a key ends it with exit 0
#     through its own wl_keyboard, and never reaches the window below.
set -u
source "$(dirname "$0")/wayland_lib.sh"
e2e_setup "$@"
program=$PROGRAM
command -v labwc >/dev/null || { echo "SKIP: labwc is not installed"; exit 77; }
command -v wlr-randr >/dev/null || fail "labwc is installed, wlr-randr is not"

# Seconds the program has to end after SIGTERM; a sanitizer build's leak
# check at each process's end takes most of a second of its own.
stop_seconds=2
grep -qs '^GLIMMORA_SANITIZE:BOOL=ON' "$(dirname "$program")/CMakeCache.txt" && stop_seconds=5

# --- labwc, headless --------------------------------------------------------
runtime="$WORK_DIR/labwc-runtime"
install -d -m700 "$runtime" "$WORK_DIR/labwc"
started=$EPOCHREALTIME
XDG_RUNTIME_DIR=$runtime WLR_BACKENDS=headless WLR_HEADLESS_OUTPUTS=2 WLR_RENDERER=pixman \
    WLR_LIBINPUT_NO_DEVICES=1 labwc -C "$WORK_DIR/labwc" >"$WORK_DIR/labwc.log" 2>&1 &
labwc=$!
track_pid "$labwc"
deadline=$((SECONDS + 20))
until socket=$(compgen -G "$runtime/wayland-[0-9]"); do
    kill -0 "$labwc" 2>/dev/null || fail "labwc did not start: $(tail -n5 "$WORK_DIR/labwc.log")"
    ((SECONDS < deadline)) || fail "labwc made no socket"
    sleep 0.05
done
export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=${socket##*/}
until wlr-randr --output HEADLESS-1 --custom-mode 1024x768 --pos 0,0 \
    --output HEADLESS-2 --custom-mode 800x600 --pos 1024,0 >/dev/null 2>&1; do
    ((SECONDS < deadline)) || fail "labwc's outputs could not be set: $(wlr-randr 2>&1 | head -n3)"
    sleep 0.1
done
echo "labwc $(labwc --version | awk '{ print $2 }') answered $(elapsed_since "$started") s after it was started"

# --- The wallpaper on both outputs ------------------------------------------
start_program "$program" --layer background --reflections 10
wallpaper=$PROGRAM_PID
wait_for_figures "$wallpaper" 2
echo "HEADLESS-1 figure after $(wait_for_figure HEADLESS-1 1024x768 30) s"
echo "HEADLESS-2 figure after $(wait_for_figure HEADLESS-2 800x600 30) s"
figures=$(figure_processes "$wallpaper" | awk '{ print $2 }')
kill "$wallpaper"
wait_for_exit "$wallpaper" "$stop_seconds"
code=$?
((code == 0)) || fail "the wallpaper ended with exit code $code on SIGTERM"
for figure in $figures; do
    kill -0 "$figure" 2>/dev/null && fail "figure process $figure outlived the wallpaper"
done
[[ ! -s "$WORK_DIR/stderr" ]] || fail "the wallpaper wrote: $(cat "$WORK_DIR/stderr")"

# --- The overlay, ended by its own key ---------------------------------------
# A window that has the keyboard (labwc focuses a new window).
start_key_window

WAYLAND_DEBUG=client "$program" --layer overlay --exit-on-activity --output HEADLESS-1 \
    --reflections 10 2>"$WORK_DIR/overlay.log" &
overlay=$!
track_pid "$overlay"
shown=$(wait_for_figure HEADLESS-1 1024x768 30) || exit 1
echo "the overlay's figure shown after $shown s"
start=$EPOCHREALTIME
wtype b
wait_for_exit "$overlay" 10
code=$?
echo "a key ended the overlay with exit code $code after $(elapsed_since "$start") s"
((code == 0)) || fail "a key: the overlay's exit code $code"
grep -qE 'wl_keyboard[@#][0-9]+\.key\(' "$WORK_DIR/overlay.log" ||
    fail "the overlay's own keyboard got no key"
grep -q "sym: b" "$WORK_DIR/wev.log" && fail "the key that ended the overlay reached the window below"
echo PASS
