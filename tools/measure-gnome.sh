#!/bin/bash
# Runs the GNOME Shell extension on a headless gnome-shell of its own with two
# virtual monitors (1024x768 and 800x600) and prints, measured over SECONDS
# after a warm-up, the frames per second each monitor's figure presented and
# the processor cores its process used, then the shell's own cores and
# memory: first with the figures shown as the desktop's background, then with
# each monitor covered by a full-screen window (where the figures should cost
# nothing). The frames are those that reached the figures' windows (the frame
# counter, loaded with LD_PRELOAD, counts the buffer swaps); the cores are
# processor time, all threads and the kernel's share, over the wall-clock
# time; the memory is the shell's resident set at the end.
# usage: tools/measure-gnome.sh SECONDS [--build DIR]
# Needs a Release build (make glimmora glimmora_frame_counter), gnome-shell
# and gjs.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/e2e/lib.sh"
source "$here/../tests/e2e/gnome/shell_session.sh"

seconds=${1:-}
build="$here/../build"
[[ ${2:-} == --build ]] && build=${3:-}
warmUpSeconds=4
[[ "$seconds" =~ ^[1-9][0-9]*$ ]] || {
    echo "usage: tools/measure-gnome.sh SECONDS [--build DIR]" >&2
    exit 2
}
command -v gnome-shell >/dev/null || { echo "gnome-shell is not installed" >&2; exit 1; }
find_measured_program "$build"
program=$PROGRAM
counter=$COUNTER

begin_work_dir
start_gnome_shell
shell_eval 'Main.overview.hide(); true' >/dev/null
# The shell starts the program the extension's settings name: a wrapper that
# loads the counter into the figures only, not into the shell.
cat >"$WORK_DIR/figure" <<EOF
#!/bin/sh
GLIMMORA_FRAME_COUNT_FILE="$WORK_DIR/frames.%p" LD_PRELOAD="$counter" exec "$program" "\$@"
EOF
chmod +x "$WORK_DIR/figure"
settings org.gnome.shell.extensions.glimmora program "$WORK_DIR/figure"
gsettings set org.gnome.shell enabled-extensions "['$UNSAFE_UUID', '$GLIMMORA_UUID']"
FIGURES="global.display.list_all_windows().filter(w => (w.get_title() || '').startsWith('Glimmora figure, monitor'))"
wait_for 60 eval "[[ \$(shell_eval \"$FIGURES.filter(w => w.minimized).length\") == 2 ]]" ||
    fail "the figures were not placed"
mapfile -t figures < <(figure_processes)

frames_of() { { tr -d ' \n' <"$WORK_DIR/frames.$1"; } 2>/dev/null || echo 0; }

# Prints one line per figure and one for the shell, for the state named.
measure() {
    local state=$1 line pid start_time end_time
    local -A start_frames start_ticks
    sleep "$warmUpSeconds"
    for line in "${figures[@]}" "shell $SHELL_PID"; do
        pid=${line#* }
        start_frames[$pid]=$(frames_of "$pid")
        start_ticks[$pid]=$(cpu_ticks "$pid")
    done
    start_time=$EPOCHREALTIME
    sleep "$seconds"
    end_time=$EPOCHREALTIME
    for line in "${figures[@]}" "shell $SHELL_PID"; do
        pid=${line#* }
        kill -0 "$pid" 2>/dev/null || fail "process $pid ended during the measurement"
        awk -v state="$state" -v who="${line% *}" -v frames=$(($(frames_of "$pid") - start_frames[$pid])) \
            -v ticks=$(($(cpu_ticks "$pid") - start_ticks[$pid])) -v hz="$(getconf CLK_TCK)" \
            -v start="$start_time" -v end="$end_time" \
            -v rss="$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")" 'BEGIN {
                elapsed = end - start
                if (who == "shell")
                    printf "%s shell cores_used=%.2f rss_mb=%.0f\n", state, ticks / hz / elapsed, rss / 1024
                else
                    printf "%s monitor=%s seconds=%.1f fps=%.1f cores_used=%.2f\n", state, who,
                           elapsed, frames / elapsed, ticks / hz / elapsed
            }'
    done
}

measure shown

# One full-screen window over each monitor.
for monitor in 0 1; do
    GDK_BACKEND=wayland gjs "$GNOME_DIR/normal_window.js" "cover $monitor" >/dev/null 2>&1 &
    track_pid $!
    window="global.display.list_all_windows().find(w => w.get_title() === 'cover $monitor')"
    wait_for 20 eval "[[ \$(shell_eval \"!!$window\") == true ]]" || fail "no window to cover monitor $monitor"
    shell_eval "(() => { const w = $window; w.move_to_monitor($monitor); w.make_fullscreen(); return true; })()" >/dev/null
    wait_for 10 eval "[[ \$(shell_eval \"(() => { const w = $window; return w.is_fullscreen() && w.get_monitor(); })()\") == $monitor ]]" ||
        fail "the window did not cover monitor $monitor"
done
measure covered
