#!/bin/bash
# Runs the real program as a Wayland wallpaper (--layer background) on a
# headless sway of its own with one output of each size given, and prints,
# measured over SECONDS after a warm-up, the frames per second each output's
# figure presented and the processor cores its process used, then the cores
# of the whole program (the parent that follows the outputs included). With
# --covered, an opaque overlay (a second program, not counted) covers the
# first output during the measurement, and its wallpaper should cost nothing.
# With --window (one output), the same sway then runs the standalone program
# full screen as an SDL Wayland window on that output, measured the same way,
# so that a layer's frame and a window's are compared in one run; each line
# gives the processor time per presented frame too. With --kwin the
# compositor is a headless KDE Plasma KWin (its virtual outputs, all of one
# size) in place of sway.
# usage: tools/measure-layers.sh [--kwin] [--covered|--window] SECONDS WIDTHxHEIGHT... [--build DIR]
# Needs a Release build (make glimmora glimmora_frame_counter) and sway or KWin.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/e2e/wayland_lib.sh"

covered=0
window=0
kwin=0
[[ "${1:-}" == --kwin ]] && { kwin=1; shift; }
[[ "${1:-}" == --covered ]] && { covered=1; shift; }
[[ "${1:-}" == --window ]] && { window=1; shift; }
seconds=${1:-}
shift
sizes=()
build="$here/../build"
while (($#)); do
    case $1 in
    --build) build=$2; shift 2 ;;
    *) sizes+=("$1"); shift ;;
    esac
done
warmUpSeconds=4
usage() {
    echo "usage: tools/measure-layers.sh [--kwin] [--covered|--window] SECONDS WIDTHxHEIGHT... [--build DIR]" >&2
    exit 2
}
[[ "$seconds" =~ ^[1-9][0-9]*$ && ${#sizes[@]} -gt 0 ]] || usage
((window == 0 || ${#sizes[@]} == 1)) || usage
for size in "${sizes[@]}"; do
    [[ "$size" =~ ^[1-9][0-9]*x[1-9][0-9]*$ ]] || usage
    ((kwin == 0)) || [[ "$size" == "${sizes[0]}" ]] || { echo "KWin's virtual outputs are all of one size" >&2; exit 2; }
done
find_measured_program "$build"
program=$PROGRAM
counter=$COUNTER

begin_work_dir
# The outputs' names, in the order of the sizes.
names=()
if ((kwin)); then
    for index in "${!sizes[@]}"; do names+=("Virtual-$index"); done
    start_kwin "${#sizes[@]}" "${sizes[0]}"
    echo "KWin answered $KWIN_SECONDS s after it was started"
else
    outputs=()
    x=0
    for index in "${!sizes[@]}"; do
        names+=("HEADLESS-$((index + 1))")
        outputs+=("output ${names[index]} mode ${sizes[index]} pos $x 0")
        x=$((x + ${sizes[index]%x*}))
    done
    start_sway_outputs "${#sizes[@]}" "${outputs[@]}"
fi
GLIMMORA_FRAME_COUNT_FILE="$WORK_DIR/frames.%p" LD_PRELOAD="$counter" \
    start_program "$program" --layer background
if ((covered)); then
    "$program" --layer overlay --output "${names[0]}" 2>/dev/null &
    track_pid $!
fi
sleep "$warmUpSeconds"

# "OUTPUT PID" of each figure process of the program.
figures() {
    local child output
    for child in $(pgrep -P "$PROGRAM_PID"); do
        output=$(tr '\0' ' ' <"/proc/$child/cmdline" | sed -n 's/.*--draw-on \([^ ]*\).*/\1/p')
        [[ -n "$output" ]] && echo "$output $child"
    done
}
frames() { tr -d ' \n' <"$WORK_DIR/frames.$1" 2>/dev/null || echo 0; }
mapfile -t running < <(figures | sort)
((${#running[@]} == ${#sizes[@]})) || fail "${#running[@]} figure processes for ${#sizes[@]} outputs"
declare -A startFrames startTicks
for line in "${running[@]}"; do
    pid=${line#* }
    startFrames[$pid]=$(frames "$pid")
    startTicks[$pid]=$(cpu_ticks "$pid")
done
allStart=$(($(cpu_ticks "$PROGRAM_PID") + $(for line in "${running[@]}"; do cpu_ticks "${line#* }"; done | paste -sd+ | bc)))
startTime=$(date +%s.%N)
sleep "$seconds"
endTime=$(date +%s.%N)
allEnd=$(cpu_ticks "$PROGRAM_PID")
hz=$(getconf CLK_TCK)
for index in "${!running[@]}"; do
    output=${running[index]% *}
    pid=${running[index]#* }
    kill -0 "$pid" 2>/dev/null || fail "the figure of $output ended during the measurement"
    ticks=$(($(cpu_ticks "$pid") - startTicks[$pid]))
    allEnd=$((allEnd + $(cpu_ticks "$pid")))
    for number in "${!names[@]}"; do [[ "${names[number]}" == "$output" ]] && break; done
    awk -v output="$output" -v size="${sizes[number]}" -v frames=$(($(frames "$pid") - startFrames[$pid])) \
        -v ticks="$ticks" -v hz="$hz" -v start="$startTime" -v end="$endTime" \
        -v covered=$((covered && number == 0)) 'BEGIN {
        elapsed = end - start
        printf "output=%s size=%s%s fps=%.1f cores_used=%.3f cpu_ms_per_frame=%s\n", output, size,
               covered ? " covered" : "", frames / elapsed, ticks / hz / elapsed,
               (frames > 0 ? sprintf("%.1f", 1000 * ticks / hz / frames) : "-")
    }'
done
awk -v ticks=$((allEnd - allStart)) -v hz="$hz" -v start="$startTime" -v end="$endTime" \
    'BEGIN { elapsed = end - start
             printf "whole program: seconds=%.1f cores_used=%.3f\n", elapsed, ticks / hz / elapsed }'

((window)) || exit 0
kill "$PROGRAM_PID"
wait_for_exit "$PROGRAM_PID" 10 >/dev/null || fail "the wallpaper did not end on SIGTERM"
GLIMMORA_FRAME_COUNT_FILE="$WORK_DIR/window-frames" LD_PRELOAD="$counter" \
    start_program env -u DISPLAY SDL_VIDEODRIVER=wayland "$program"
if ((kwin)); then
    # KWin has no window list to ask: the window shows once it presents.
    wait_for 30 grep -qs '[1-9]' "$WORK_DIR/window-frames" || fail "the window presents no frame"
    shown="full-screen xdg_shell ${sizes[0]}"
else
    shown=$(wait_for_sway_window "$PROGRAM_PID" 1 30) || fail "no full-screen window: '$shown'"
fi
sleep "$warmUpSeconds"
startFrames=$(tr -d ' \n' <"$WORK_DIR/window-frames")
startTicks=$(cpu_ticks "$PROGRAM_PID")
startTime=$(date +%s.%N)
sleep "$seconds"
endTime=$(date +%s.%N)
awk -v size="${sizes[0]}" -v shown="$shown" \
    -v frames=$(($(tr -d ' \n' <"$WORK_DIR/window-frames") - startFrames)) \
    -v ticks=$(($(cpu_ticks "$PROGRAM_PID") - startTicks)) -v hz="$hz" -v start="$startTime" \
    -v end="$endTime" 'BEGIN {
    elapsed = end - start
    split(shown, window, " ")
    printf "window (%s, %s) size=%s fps=%.1f cores_used=%.3f cpu_ms_per_frame=%s\n", window[2],
           window[3], size, frames / elapsed, ticks / hz / elapsed,
           (frames > 0 ? sprintf("%.1f", 1000 * ticks / hz / frames) : "-")
}'
