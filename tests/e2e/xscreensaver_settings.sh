#!/usr/bin/env bash
# XScreenSaver's settings dialog with the installed package: each box of the
# hack's settings ticked and unticked with the pointer in the hack's
# Settings dialog and saved, and the hack's line in ~/.xscreensaver read
# back (tests/packaging/xscreensaver_settings_dialog.py). The package test
# runs it after the four paths every end-to-end test takes:
#
#   xscreensaver_settings.sh PROGRAM PROBE X_HELPER WAYLAND_HELPER
set -u
source "$(dirname "$0")/saver_lib.sh"
e2e_setup "$@"
settings=/usr/share/xscreensaver/config/glimmora.xml
[[ -f $settings ]] || fail "no settings file $settings"

# Wide enough for the hack's dialog, which opens beside the main window.
start_xvfb 1600x1000x24
start_session_bus
cat >"$HOME/.xscreensaver" <<SETTINGS
mode: one
selected: 0
lock: False
splash: False
programs: "Glimmora" glimmora --root \n
SETTINGS
/usr/bin/python3 "$(dirname "$0")/../packaging/xscreensaver_settings_dialog.py" "$settings" "$HOME" ||
    fail "XScreenSaver's settings dialog: $(tail -n5 "$HOME/settings.log" 2>/dev/null)"
