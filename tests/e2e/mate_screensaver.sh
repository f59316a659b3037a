#!/usr/bin/env bash
# MATE's screen saver with the installed package: mate-screensaver on its own
# X server and session bus, Glimmora's theme chosen (`themes`
# ['screensavers-glimmora'], mode single, no lock). `--activate` runs the
# installed hack with XSCREENSAVER_WINDOW; the whole figure shows at the
# centre of the screen; a key ends the hack within 2 s and nothing of it is
# left running. The theme's preview in mate-screensaver-preferences draws the
# figure into the preview and ends with the dialog. The package test runs it
# with the installed hack's path after the four paths every end-to-end test
# takes:
#
#   mate_screensaver.sh PROGRAM PROBE X_HELPER WAYLAND_HELPER /usr/libexec/xscreensaver/glimmora
set -u
source "$(dirname "$0")/saver_lib.sh"
e2e_setup "$@"
hack=${5:-}
[[ -x $hack ]] || fail "no installed hack at '$hack'"
theme=screensavers-glimmora
[[ -f /usr/share/applications/screensavers/glimmora.desktop ]] ||
    fail "no theme /usr/share/applications/screensavers/glimmora.desktop"

start_xvfb
# The preferences dialog is closed as a person closes it, through the window
# manager.
start_openbox
start_session_bus
# No accessibility bus: nothing here reads it.
export NO_AT_BRIDGE=1
gsettings set org.mate.screensaver themes "['$theme']"
gsettings set org.mate.screensaver mode single
gsettings set org.mate.screensaver lock-enabled false
gsettings set org.mate.screensaver idle-activation-enabled false
[[ $(gsettings get org.mate.screensaver themes) == "['$theme']" ]] ||
    fail "the theme was not chosen: $(gsettings get org.mate.screensaver themes)"

mate-screensaver --no-daemon >"$WORK_DIR/mate-screensaver.log" 2>&1 &
saver_pid=$!
track_pid "$saver_pid"
wait_for 20 mate-screensaver-command --query >/dev/null 2>&1 ||
    fail "mate-screensaver does not answer: $(cat "$WORK_DIR/mate-screensaver.log")"

saver_inactive() { mate-screensaver-command --query 2>&1 | grep -q 'is inactive'; }

# --- Activation runs the hack in the saver's window.
mate-screensaver-command --activate >/dev/null || fail "--activate failed"
read -r pid window < <(wait_for_hack_with_window "$hack" 10) ||
    fail "no hack with XSCREENSAVER_WINDOW: $(pgrep -af glimmora)"
echo "activated: the hack runs as $(tr '\0' ' ' <"/proc/$pid/cmdline") with XSCREENSAVER_WINDOW=$window"
showLimit=$(($(time_limit_ms 10000 "$PROGRAM") / 1000))
wait_for_centred_screen_figure 72 "$WORK_DIR/screen.png" "$showLimit" ||
    fail "no whole, centred figure on the screen within $showLimit s"
echo "screen: quarters $("$PROBE" quadrants "$WORK_DIR/screen.png"), mismatch" \
    "$("$PROBE" turn "$WORK_DIR/screen.png" 72) turned by 72 degrees"

xdotool key space
elapsed=$(wait_for_end_ms "$pid" 10) || fail "the hack still runs 10 s after the key press"
limit=$(time_limit_ms 2000 "$PROGRAM")
((elapsed <= limit)) || fail "the hack took $elapsed ms to end (more than $limit)"
echo "key press: the hack ended after $elapsed ms"
wait_for 10 saver_inactive ||
    fail "the saver is still active: $(mate-screensaver-command --query 2>&1)"
left=$(hack_processes "$hack") && fail "hacks left running: $left"

# --- The preview in the preferences dialog.
mate-screensaver-preferences >"$WORK_DIR/preferences.log" 2>&1 &
preferences_pid=$!
track_pid "$preferences_pid"
read -r preview_pid preview < <(wait_for_hack_with_window "$hack" 20) ||
    fail "the preferences dialog ran no preview: $(cat "$WORK_DIR/preferences.log")"
geometry=$(window_geometry "$preview") || fail "no preview window $preview"
size=${geometry%%+*}
wait_for_filled_shot "$preview" "$size" "$WORK_DIR/preview.png" 72 ||
    fail "no centred, symmetric figure in the $size preview"
echo "preview: $size window $preview, quarters $("$PROBE" quadrants "$WORK_DIR/preview.png")"

dialog=$(xdotool search --onlyvisible --pid "$preferences_pid" 2>/dev/null | head -n1)
[[ -n $dialog ]] || fail "no visible preferences dialog"
xdotool windowactivate --sync "$dialog" key --clearmodifiers alt+F4
wait_for_exit "$preferences_pid" 20 >/dev/null
code=$?
((code == 0)) || fail "the preferences dialog ended with $code"
wait_for_end_ms "$preview_pid" 10 >/dev/null || fail "the preview's hack outlived its dialog"
left=$(hack_processes "$hack") && fail "hacks left running: $left"
echo "the dialog closed: its preview's hack ended with it"
echo "PASS"
