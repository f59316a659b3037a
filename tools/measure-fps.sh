#!/bin/bash
# Runs the real program full screen under an Xvfb of its own and prints the
# frames per second it reached, its pace target and the processor cores it
# used, measured over SECONDS after a warm-up. The frames are those that
# reached the window (the frame counter, loaded with LD_PRELOAD, counts the
# buffer swaps); the cores are the program's processor time, all threads and
# the kernel's share, over the wall-clock time.
# usage: tools/measure-fps.sh WIDTHxHEIGHT SECONDS [build-dir]
# Needs a Release build (make glimmora glimmora_frame_counter) and Xvfb,
# xdpyinfo and xdotool.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/toolbox.sh"

size=${1:-}
seconds=${2:-}
warmUpSeconds=3

[[ "$size" =~ ^[1-9][0-9]*x[1-9][0-9]*$ && "$seconds" =~ ^[1-9][0-9]*$ ]] || {
    echo "usage: tools/measure-fps.sh WIDTHxHEIGHT SECONDS [build-dir]" >&2
    exit 2
}
find_measured_program "${3:-$here/../build}"
program=$PROGRAM
counter=$COUNTER
begin_work_dir
start_xvfb "${size}x24"
# The counter also writes the rate the program paces its frames to.
export GLIMMORA_FRAME_COUNT_FILE="$WORK_DIR/frames" GLIMMORA_FRAME_PACE_FILE="$WORK_DIR/pace"
LD_PRELOAD="$counter" start_program "$program"
wait_for_window '^Glimmora$' 30 >/dev/null || fail "no window"
target=$(cat "$GLIMMORA_FRAME_PACE_FILE" 2>/dev/null)
[[ $target =~ ^[0-9]+$ ]] || fail "the frame counter gave no pace: $counter is out of date"
sleep "$warmUpSeconds"

frames() { tr -d ' \n' <"$GLIMMORA_FRAME_COUNT_FILE"; }
startFrames=$(frames)
startTicks=$(cpu_ticks "$PROGRAM_PID")
startTime=$(date +%s.%N)
sleep "$seconds"
endFrames=$(frames)
endTicks=$(cpu_ticks "$PROGRAM_PID")
endTime=$(date +%s.%N)
kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program ended during the measurement"

awk -v size="$size" -v target="$target" -v frames=$((endFrames - startFrames)) \
    -v ticks=$((endTicks - startTicks)) -v hz="$(getconf CLK_TCK)" \
    -v start="$startTime" -v end="$endTime" 'BEGIN {
        elapsed = end - start
        printf "size=%s seconds=%.1f fps=%.1f pace_target=%d cores_used=%.2f\n",
               size, elapsed, frames / elapsed, target, ticks / hz / elapsed
    }'
