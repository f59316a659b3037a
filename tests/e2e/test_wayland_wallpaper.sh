#!/usr/bin/env bash
# The wallpaper as a sway user sets it up: Debian's own /etc/sway/config with
# its /etc/sway/config.d/ (its `output * bg ... fill` line, in the former on
# Debian 12 and in the latter on Debian 13, pointing at a picture that
# exists, so sway runs swaybg, and its swaybar) with the sway recipe of docs/wayland-layers.md
# added as written, the program found on PATH as `glimmora`:
#   - 10 s after sway starts, and later, the output shows the whole figure
#     centred on it, over swaybg's picture;
#   - started by sway (`swaymsg exec`, the recipe's command) once swaybg's
#     picture shows, the figure covers it too.
# Each case ends its sway; every process sway started (the figures, swaybg,
# swaybar, swayidle) is gone afterwards.
set -u
docs=$(cd "$(dirname "$0")/../../docs" && pwd)
source "$(dirname "$0")/wayland_lib.sh"
e2e_setup "$@"
probe=$PROBE
config=/etc/sway/config
[[ -f "$config" ]] || { echo "SKIP: no $config (sway is not installed)"; exit 77; }

# The recipe's lines, as docs/wayland-layers.md gives them.
recipe=$(awk '/^sway \(`~\/.config\/sway\/config`\):/ { found = 1; next }
              found && /^```$/ { if (inside) exit; inside = 1; next }
              inside { print }' "$docs/wayland-layers.md")
[[ "$(wc -l <<<"$recipe")" == 2 && "$recipe" == *"exec glimmora --layer background"* ]] ||
    fail "the sway recipe in docs/wayland-layers.md is not as expected: '$recipe'"

# The program as the recipe names it, for sway's user (65534) too.
mkdir -p "$WORK_DIR/bin"
ln -s "$PROGRAM" "$WORK_DIR/bin/glimmora"
export PATH="$WORK_DIR/bin:$PATH"
# A picture for swaybg: one colour, so that its showing is plain to see.
convert -size 1920x1080 xc:'#1f5f9f' "PNG24:$WORK_DIR/wallpaper.png"
chmod 644 "$WORK_DIR/wallpaper.png"
picture_mean=$("$probe" mean "$WORK_DIR/wallpaper.png")

# Debian's configuration as sway reads it: the files of /etc/sway/config.d/
# in place of the line that includes them (Debian 13's wallpaper line is in
# one of them, from the sway-backgrounds package).
debian_config() {
    local line file
    while IFS= read -r line; do
        if [[ $line == "include /etc/sway/config.d/*" ]]; then
            for file in /etc/sway/config.d/*; do
                [[ -f $file ]] && cat "$file"
            done
        else
            printf '%s\n' "$line"
        fi
    done <"$config"
}

# Debian's configuration, its wallpaper line pointing at that picture, one
# 1024 x 768 output, and the extra lines given.
start_debian_sway() {
    local lines=()
    mapfile -t lines < <(debian_config | sed "s|^output \* bg [^ ]* fill|output * bg $WORK_DIR/wallpaper.png fill|")
    printf '%s\n' "${lines[@]}" | grep -q "^output \* bg $WORK_DIR/wallpaper.png fill" ||
        fail "no 'output * bg ... fill' line in $config"
    start_sway_outputs 1 "${lines[@]}" 'output HEADLESS-1 mode 1024x768' "$@"
    SWAY_STARTED=$EPOCHREALTIME
}

# The processes sway started, and theirs ("PID COMMAND LINE" lines): sway
# runs them as its own user (65534), in its runtime directory, and detaches
# them (their parent is not sway).
sway_processes() {
    local pid
    for pid in $(pgrep -u 65534); do
        [[ "$pid" != "$SWAY_PID" ]] &&
            { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qxF "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" &&
            echo "$pid $({ tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null)"
    done
}

swaybg_runs() { sway_processes | grep -q '^[0-9]* swaybg '; }

# Waits up to TIMEOUT seconds for the whole figure on HEADLESS-1.
wait_for_figure() {
    local what=$1 timeout=$2 measures
    local deadline=$((SECONDS + timeout))
    while :; do
        measures=$(measure_output HEADLESS-1)
        shows_centred_figure "$measures" 1024x768 && {
            echo "$what: the figure shows (size turn rolled-turn centre spread: $measures)"
            return 0
        }
        ((SECONDS < deadline)) ||
            fail "$what: no whole figure centred on the output (size turn rolled-turn centre spread: $measures)"
        sleep 0.2
    done
}

# swaybg runs and the middle of the output shows its picture.
wait_for_swaybg() {
    local deadline=$((SECONDS + 30)) centre
    until swaybg_runs && grim -o HEADLESS-1 "$WORK_DIR/bg.png" 2>/dev/null &&
        convert "$WORK_DIR/bg.png" -gravity center -crop 20%x20%+0+0 +repage "PNG24:$WORK_DIR/bg-centre.png" &&
        centre=$("$probe" mean "$WORK_DIR/bg-centre.png") &&
        awk -v a="$centre" -v b="$picture_mean" 'BEGIN { exit !(a - b < 1 && b - a < 1) }'; do
        ((SECONDS < deadline)) || fail "swaybg's picture never showed (middle ${centre:-?}, picture $picture_mean)"
        sleep 0.2
    done
}

# Kills sway; everything it started must end (the figures with the
# compositor, exit code 1 told to no one).
end_sway() {
    local what=$1 started deadline
    mapfile -t started < <(sway_processes | cut -d' ' -f1)
    kill "$SWAY_PID"
    wait_for_exit "$SWAY_PID" 10 >/dev/null || kill -9 "$SWAY_PID"
    deadline=$((SECONDS + 10))
    for pid in "${started[@]}"; do
        while kill -0 "$pid" 2>/dev/null; do
            if ((SECONDS >= deadline)); then
                echo "$what: $({ tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null) outlived sway" >&2
                kill -9 "$pid" 2>/dev/null
                fail "$what: a process sway started outlived it"
            fi
            sleep 0.05
        done
    done
    echo "$what: the ${#started[@]} processes sway started ended with it"
    ((${#started[@]} >= 3)) || fail "$what: only ${#started[@]} processes of sway's were seen"
    unset WAYLAND_DISPLAY SWAYSOCK
}

# --- The recipe in the configuration ----------------------------------------
start_debian_sway "$recipe"
# Ten seconds after sway started: swaybg runs, and the figure is what shows.
sleep "$(awk -v a="$SWAY_STARTED" -v b="$EPOCHREALTIME" 'BEGIN { d = 10 - (b - a); print (d > 0 ? d : 0) }')"
swaybg_runs || fail "swaybg does not run: Debian's wallpaper line was not taken"
figures=$(sway_processes | grep -c '^[0-9]* glimmora --layer background $')
((figures == 1)) || fail "$figures programs started by the recipe's line, not 1: $(sway_processes)"
wait_for_figure "10 s after sway started" 20
sleep 3
wait_for_figure "13 s after sway started" 5
end_sway "the recipe in the configuration"

# --- The recipe's command started after swaybg is up ------------------------
start_debian_sway
wait_for_swaybg
echo "swaybg's picture shows; the recipe's command is started"
swaymsg exec 'glimmora --layer background' >/dev/null
wait_for_figure "started after swaybg" 30
end_sway "started after swaybg"
echo PASS
