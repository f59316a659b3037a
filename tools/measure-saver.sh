#!/bin/bash
# Runs the Windows screen saver full screen ("/s") under Wine and prints the
# frames per second each of its windows reached and the processor cores the
# saver and the X server used, measured over SECONDS after a warm-up:
#   one   one monitor of 1024 x 768 (Xvfb)
#   two   two monitors, 1024 x 768 and 800 x 600 side by side (Xorg with the
#         dummy driver; needs root)
# The frames are the buffer swaps Wine traces (WINEDEBUG=+wgl), counted per
# window; the cores are processor time, all threads and the kernel's share,
# over the wall-clock time.
# usage: tools/measure-saver.sh one|two SECONDS [build-windows-dir]
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/toolbox.sh"

monitors=${1:-}
seconds=${2:-}
warmUpSeconds=3
[[ $monitors =~ ^(one|two)$ && $seconds =~ ^[1-9][0-9]*$ ]] || {
    echo "usage: tools/measure-saver.sh one|two SECONDS [build-windows-dir]" >&2
    exit 2
}
saver=$(realpath "${3:-$here/../build-windows}")/glimmora.scr
[[ -f $saver ]] || { echo "no $saver: build it with tools/windows/build.sh" >&2; exit 1; }

begin_work_dir
if [[ $monitors == two ]]; then
    ((EUID == 0)) || fail "two monitors need Xorg, which runs only as root"
    start_two_monitors
    serverPid=$(pgrep -n -x Xorg)
else
    start_xvfb 1024x768x24
    serverPid=$XVFB_PID
fi
export WINEPREFIX="$WORK_DIR/wine-prefix" WINEDEBUG=-all
WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1 || fail "wineboot failed"
wineserver -w
on_cleanup "wineserver -k"

xdotool mousemove 512 384
WINEDEBUG=+wgl start_program wine "$saver" /s
swaps() { grep -c 'wglSwapBuffers' "$WORK_DIR/stderr"; }
drawing() { (($(swaps) > 0)); }
wait_for 120 drawing || fail "the saver drew nothing"
sleep "$warmUpSeconds"

# Swaps per window (device context) between the two moments.
perWindow() { grep -o 'wglSwapBuffers ([^)]*)' "$WORK_DIR/stderr" | sort | uniq -c | awk '{print $1}'; }
startCounts=$(perWindow)
startTicks=$(cpu_ticks "$PROGRAM_PID")
startServer=$(cpu_ticks "$serverPid")
startTime=$(date +%s.%N)
sleep "$seconds"
endCounts=$(perWindow)
endTicks=$(cpu_ticks "$PROGRAM_PID")
endServer=$(cpu_ticks "$serverPid")
endTime=$(date +%s.%N)
kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the saver ended during the measurement"

paste <(echo "$startCounts") <(echo "$endCounts") | awk -v monitors="$monitors" \
    -v ticks=$((endTicks - startTicks)) -v server=$((endServer - startServer)) \
    -v hz="$(getconf CLK_TCK)" -v start="$startTime" -v end="$endTime" '
    { rates = rates sprintf("%s%.1f", NR > 1 ? "," : "", ($2 - $1) / (end - start)) }
    END {
        elapsed = end - start
        printf "monitors=%s seconds=%.1f windows=%d fps_each=%s saver_cores=%.2f x_server_cores=%.2f\n",
               monitors, elapsed, NR, rates, ticks / hz / elapsed, server / hz / elapsed
    }'
