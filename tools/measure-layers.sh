#!/bin/bash
# Runs the real program as a Wayland wallpaper (--layer background) on a
# headless sway of its own with one output of each size given, and prints,
# measured over SECONDS after a warm-up, the frames per second each output's
# figure presented and the processor cores its process used, then the cores
# of the whole program (the parent that follows the outputs included). With
# --covered, an opaque overlay (a second program, not counted) covers the
# first output during the measurement, and its wallpaper should cost nothing.
# usage: tools/measure-layers.sh [--covered] SECONDS WIDTHxHEIGHT... [--build DIR]
# Needs a Release build (make glimmora glimmora_frame_counter) and sway.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/e2e/lib.sh"

covered=0
[[ "${1:-}" == --covered ]] && { covered=1; shift; }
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
    echo "usage: tools/measure-layers.sh [--covered] SECONDS WIDTHxHEIGHT... [--build DIR]" >&2
    exit 2
}
[[ "$seconds" =~ ^[1-9][0-9]*$ && ${#sizes[@]} -gt 0 ]] || usage
for size in "${sizes[@]}"; do [[ "$size" =~ ^[1-9][0-9]*x[1-9][0-9]*$ ]] || usage; done
find_measured_program "$build"
program=$PROGRAM
counter=$COUNTER

begin_work_dir
outputs=()
x=0
for index in "${!sizes[@]}"; do
    outputs+=("output HEADLESS-$((index + 1)) mode ${sizes[index]} pos $x 0")
    x=$((x + ${sizes[index]%x*}))
done
start_sway_outputs "${#sizes[@]}" "${outputs[@]}"
GLIMMORA_FRAME_COUNT_FILE="$WORK_DIR/frames.%p" LD_PRELOAD="$counter" \
    start_program "$program" --layer background
if ((covered)); then
    "$program" --layer overlay --output HEADLESS-1 2>/dev/null &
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
    number=${output#HEADLESS-}
    awk -v output="$output" -v size="${sizes[number - 1]}" -v frames=$(($(frames "$pid") - startFrames[$pid])) \
        -v ticks="$ticks" -v hz="$hz" -v start="$startTime" -v end="$endTime" \
        -v covered=$((covered && number == 1)) 'BEGIN {
        elapsed = end - start
        printf "output=%s size=%s%s fps=%.1f cores_used=%.3f\n", output, size,
               covered ? " covered" : "", frames / elapsed, ticks / hz / elapsed
    }'
done
awk -v ticks=$((allEnd - allStart)) -v hz="$hz" -v start="$startTime" -v end="$endTime" \
    'BEGIN { elapsed = end - start
             printf "whole program: seconds=%.1f cores_used=%.3f\n", elapsed, ticks / hz / elapsed }'
