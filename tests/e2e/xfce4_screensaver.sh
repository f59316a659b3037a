#!/usr/bin/env bash
# Xfce's screen saver with the installed package: xfce4-screensaver on its
# own X server and session bus (its settings in xfconf), Glimmora's theme
# chosen (/saver/themes/list [screensavers-glimmora], mode single, no lock).
# `--activate` looks the theme up in the saver's list of themes and runs the
# installed hack with XSCREENSAVER_WINDOW; the whole figure shows at the
# centre of the screen; a key ends the hack within 2 s and nothing of it is
# left running. Its Configure dialog (xfce4-screensaver-configure.py, run as
# the preferences run it) stores each box as it is ticked and unticked, and
# the next activation runs the hack with what it stored. Needs Xfce's saver,
# its Configure dialog's typelibs (gir1.2-xfconf-0, gir1.2-libxfce4util-1.0)
# and the package installed; the hack's path follows the four paths every
# end-to-end test takes:
#
#   xfce4_screensaver.sh PROGRAM PROBE X_HELPER WAYLAND_HELPER /usr/libexec/xscreensaver/glimmora
set -u
source "$(dirname "$0")/saver_lib.sh"
e2e_setup "$@"
hack=${5:-}
[[ -x $hack ]] || fail "no installed hack at '$hack'"
theme=screensavers-glimmora
[[ -f /usr/share/applications/screensavers/glimmora.desktop ]] ||
    fail "no theme /usr/share/applications/screensavers/glimmora.desktop"
configure=$(command -v xfce4-screensaver-configure.py) ||
    fail "no xfce4-screensaver-configure.py"

start_xvfb
start_session_bus
# No accessibility bus: nothing here reads it.
export NO_AT_BRIDGE=1
channel=xfce4-screensaver
setting() { xfconf-query -c "$channel" "$@"; }
setting -p /saver/mode -n -t int -s 2 # single
setting -p /saver/themes/list -n -a -t string -s "$theme"
setting -p /lock/enabled -n -t bool -s false
setting -p /saver/idle-activation/enabled -n -t bool -s false
[[ $(setting -p /saver/themes/list) == *"$theme"* ]] ||
    fail "the theme was not chosen: $(setting -p /saver/themes/list 2>&1)"

xfce4-screensaver >"$WORK_DIR/xfce4-screensaver.log" 2>&1 &
saver_pid=$!
track_pid "$saver_pid"
wait_for 20 xfce4-screensaver-command --query >/dev/null 2>&1 ||
    fail "xfce4-screensaver does not answer: $(cat "$WORK_DIR/xfce4-screensaver.log")"

saver_inactive() { xfce4-screensaver-command --query 2>&1 | grep -q 'is inactive'; }

# Activates the saver, waits for the hack and its whole, centred figure,
# ends it with a key and checks that nothing is left; sets HACK_ARGUMENTS to
# the hack's command line.
activate_and_end() {
    local what=$1 pid window elapsed limit show_limit
    xfce4-screensaver-command --activate >/dev/null || fail "$what: --activate failed"
    read -r pid window < <(wait_for_hack_with_window "$hack" 10) ||
        fail "$what: no hack with XSCREENSAVER_WINDOW: $(cat "$WORK_DIR/xfce4-screensaver.log")"
    HACK_ARGUMENTS=$(tr '\0' ' ' <"/proc/$pid/cmdline")
    echo "$what: the hack runs as $HACK_ARGUMENTS with XSCREENSAVER_WINDOW=$window"
    show_limit=$(($(time_limit_ms 10000 "$PROGRAM") / 1000))
    wait_for_centred_screen_figure 72 "$WORK_DIR/screen.png" "$show_limit" ||
        fail "$what: no whole, centred figure on the screen within $show_limit s"
    echo "$what: screen quarters $("$PROBE" quadrants "$WORK_DIR/screen.png")"
    xdotool key space
    elapsed=$(wait_for_end_ms "$pid" 10) || fail "$what: the hack still runs 10 s after a key"
    limit=$(time_limit_ms 2000 "$PROGRAM")
    ((elapsed <= limit)) || fail "$what: the hack took $elapsed ms to end (more than $limit)"
    echo "$what: a key ended the hack after $elapsed ms"
    wait_for 10 saver_inactive ||
        fail "$what: the saver is still active: $(xfce4-screensaver-command --query 2>&1)"
    left=$(hack_processes "$hack") && fail "$what: hacks left running: $left"
}

activate_and_end "first activation"
[[ $HACK_ARGUMENTS == "$hack --root " ]] || fail "the theme ran '$HACK_ARGUMENTS'"

# --- Configure: each box ticked and unticked as a person does it, with the
# keyboard (Tab to the box, space), and what the dialog stored read back.
# The boxes it shows, in order, are those of the settings file: what each
# stores must be what its label says.
boxes=$(python3 -c '
import sys, xml.etree.ElementTree as ET
for box in ET.parse(sys.argv[1]).getroot().iter("boolean"):
    print(box.get("_label"), box.get("arg-set"), box.get("arg-unset"), sep="|")
' /usr/share/xscreensaver/config/glimmora.xml)
[[ $boxes == $'Without mirrored wedges|--no-mirrors|None\nWithout glow|--no-glow|None' ]] ||
    fail "the settings file's boxes are not those this test ticks: $boxes"
stored() { setting -p /screensavers/glimmora/arguments 2>/dev/null; }
stored_is() { [[ $(stored) == "$1" ]]; }
"$configure" "$theme" >"$WORK_DIR/configure.log" 2>&1 &
configure_pid=$!
track_pid "$configure_pid"
# The dialog opens with the keyboard on its first tab; Tab goes to the first
# box.
dialog=$(wait_for_window '^Glimmora$' 20) || fail "no Configure dialog: $(cat "$WORK_DIR/configure.log")"

# Presses KEYS in the dialog and waits for the stored command line to be
# EXPECTED.
expect_stored() {
    local expected=$1 what=$2
    shift 2
    send_keys "$dialog" "$@"
    wait_for 10 stored_is "$expected" ||
        fail "Configure, $what: stored '$(stored)', expected '$expected'"
    echo "Configure, $what: stored '$(stored)'"
}
expect_stored "--no-mirrors --reflections 10" "'Without mirrored wedges' ticked" Tab space
expect_stored "--no-mirrors --no-glow --reflections 10" "'Without glow' ticked" Tab space
expect_stored "--no-glow --reflections 10" "'Without mirrored wedges' unticked" shift+Tab space
expect_stored "--reflections 10" "'Without glow' unticked" Tab space
expect_stored "--no-glow --reflections 10" "'Without glow' ticked again" space
# The dialog stores each change as it is made; closing it keeps them.
xdotool windowclose "$dialog"
wait_for_exit "$configure_pid" 10 >/dev/null
(($? != 124)) || fail "the Configure dialog did not end when its window was closed"
activate_and_end "after Configure"
[[ $HACK_ARGUMENTS == "$hack --root --no-glow --reflections 10 " ]] ||
    fail "the saver ran '$HACK_ARGUMENTS' after Configure stored '$(stored)'"
echo "PASS"
