#!/usr/bin/env bash
# The screen saver's settings under Wine: "/c" and no argument show dialog 104
# titled "Vitrel" with "Use Mirrors" as stored in HKCU\Software\Glimmora;
# clearing it and pressing OK stores UseMirrors 0 (REG_DWORD), the next "/s"
# draws without the mirror symmetry, a change cancelled with Escape stores
# nothing, "/c:<window>" is modal to that window, and a damaged value reads
# as the default (mirrors on).
#
#   test_saver_settings.sh PATH/TO/glimmora.scr PATH/TO/glimmora_saver_host.exe
set -uo pipefail

saver=$(realpath "${1:?usage: $0 glimmora.scr glimmora_saver_host.exe}")
host=$(realpath "${2:?usage: $0 glimmora.scr glimmora_saver_host.exe}")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/saver_session.sh"

begin_wine_session
key='HKCU\Software\Glimmora'
dialogTitle=Vitrel

# "TYPE DATA" of the stored UseMirrors, or nothing.
stored_use_mirrors() {
    wine reg query "$key" /v UseMirrors 2>/dev/null | tr -d '\r' |
        awk '$1 == "UseMirrors" { print $2, $3 }'
}

# "checked" or "unchecked": the dialog's "Use Mirrors" box as it is shown.
check_box_state() {
    timeout 120 wine "$host" checkbox "$dialogTitle" 1001 2>/dev/null | tr -d '\r'
}

dialog_shown() {
    program_running || fail "the saver ended without a dialog ($(saver_log_tail))"
    [[ -n $(window_titled "$dialogTitle") ]]
}

# Starts the saver with ARGS... and waits for its dialog; the box must show
# EXPECTED.
open_dialog() {
    local expected=$1 state
    shift
    start_saver "$@"
    wait_for 60 dialog_shown || fail "no dialog titled '$dialogTitle' for '$*'"
    state=$(check_box_state)
    echo "dialog of '${*:-no argument}' shows: $state"
    [[ $state == "$expected" ]] || fail "'Use Mirrors' is $state, not $expected"
}

# Presses space (the check box has the focus) until the box shows EXPECTED:
# a key sent just as a Wine window appears can be lost on a loaded machine.
toggle_to() {
    local expected=$1 attempt
    for attempt in 1 2 3; do
        send_keys_to "$dialogTitle" space
        [[ $(check_box_state) == "$expected" ]] && return 0
        echo "space had no effect yet (attempt $attempt)"
    done
    fail "'Use Mirrors' did not become $expected"
}

close_dialog_with() {
    send_keys_to "$dialogTitle" "$1"
    wait_for_saver_exit 30
    [[ $saver_status == 0 ]] || fail "exit code $saver_status after $1 in the dialog"
}

# Mean mismatch of the screen with itself turned by 72 degrees while "/s"
# runs: ten mirrored reflections repeat every 72 degrees.
full_screen_mismatch() {
    start_full_screen "$WORK_DIR/screen.ppm" >/dev/null
    python3 "$here/screen_check.py" turn "$WORK_DIR/screen.ppm" 72
    send_keys_to "$title" space
    wait_for_saver_exit 30
}

wine reg delete "$key" /f >/dev/null 2>&1

# A fresh user: the default is on; clear it, OK.
open_dialog checked /c
toggle_to unchecked
close_dialog_with Return
stored=$(stored_use_mirrors)
echo "after OK: UseMirrors $stored"
[[ $stored == "REG_DWORD 0x0" ]] || fail "OK stored '$stored', not REG_DWORD 0x0"

# Read afresh by the next dialog (no argument this time); a change cancelled.
open_dialog unchecked
toggle_to checked
close_dialog_with Escape
stored=$(stored_use_mirrors)
echo "after Cancel: UseMirrors $stored"
[[ $stored == "REG_DWORD 0x0" ]] || fail "Cancel changed UseMirrors to '$stored'"

# "/c:<window>": the dialog is modal to that window.
wine "$host" window >"$WORK_DIR/owner.log" 2>&1 &
ownerPid=$!
track_pid "$ownerPid"
owner_shown() {
    grep -q '^window ' "$WORK_DIR/owner.log"
}
wait_for 60 owner_shown || fail "the helper's window did not appear"
owner=$(awk '$1 == "window" { print $2 }' "$WORK_DIR/owner.log" | tr -d '\r')
open_dialog unchecked "/c:$owner"
ownership=$(timeout 120 wine "$host" inspect "$dialogTitle" 2>/dev/null | tr -d '\r' | grep '^owner')
echo "dialog of /c:$owner: $ownership"
[[ $ownership == "owner $owner disabled" ]] || fail "the dialog is not modal to $owner: $ownership"
close_dialog_with Escape
kill "$ownerPid" 2>/dev/null

unmirrored=$(full_screen_mismatch)
echo "without mirrors: mismatch at 72 degrees $unmirrored"

# A damaged value (a string) counts as the default in the dialog and in "/s".
wine reg add "$key" /v UseMirrors /t REG_SZ /d 0 /f >/dev/null 2>&1
open_dialog checked /c
close_dialog_with Escape
mirrored=$(full_screen_mismatch)
echo "with a damaged value: mismatch at 72 degrees $mirrored"

awk -v m="$mirrored" 'BEGIN { exit !(m < 3) }' ||
    fail "a damaged value did not draw the mirrored figure (mismatch $mirrored)"
awk -v m="$mirrored" -v u="$unmirrored" 'BEGIN { exit !(u > 2 * m + 1.5) }' ||
    fail "UseMirrors 0 still drew the mirror symmetry ($unmirrored against $mirrored)"
echo "PASS: settings dialog, registry, and /s with and without mirrors"
