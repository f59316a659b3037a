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
source "$here/wine_session.sh"
source "$here/saver_session.sh"

beginSaverTest
key='HKCU\Software\Glimmora'
dialogTitle=Vitrel

# "TYPE DATA" of the stored UseMirrors, or nothing.
storedUseMirrors() {
  wine reg query "$key" /v UseMirrors 2>/dev/null | tr -d '\r' |
    awk '$1 == "UseMirrors" { print $2, $3 }'
}

# "checked" or "unchecked": the dialog's "Use Mirrors" box as it is shown.
checkBoxState() {
  timeout 120 wine "$host" checkbox "$dialogTitle" 1001 2>/dev/null | tr -d '\r'
}

dialogShown() {
  saverRunning || fail "the saver ended without a dialog ($(tail -n 3 "$saverLog"))"
  [[ -n $(windowTitled "$dialogTitle") ]]
}

# Starts the saver with ARGS... and waits for its dialog; the box must show
# EXPECTED.
openDialog() {
  local expected=$1 state
  shift
  startSaver "$@"
  waitFor 60 dialogShown || fail "no dialog titled '$dialogTitle' for '$*'"
  state=$(checkBoxState)
  echo "dialog of '${*:-no argument}' shows: $state"
  [[ $state == "$expected" ]] || fail "'Use Mirrors' is $state, not $expected"
}

# Presses space (the check box has the focus) until the box shows EXPECTED:
# a key sent just as a Wine window appears can be lost on a loaded machine.
toggleTo() {
  local expected=$1 attempt
  for attempt in 1 2 3; do
    pressKeyIn "$dialogTitle" space
    [[ $(checkBoxState) == "$expected" ]] && return 0
    echo "space had no effect yet (attempt $attempt)"
  done
  fail "'Use Mirrors' did not become $expected"
}

closeDialogWith() {
  pressKeyIn "$dialogTitle" "$1"
  waitForSaverExit 30
  [[ $saverStatus == 0 ]] || fail "exit code $saverStatus after $1 in the dialog"
}

# Mean mismatch of the screen with itself turned by 72 degrees while "/s"
# runs: ten mirrored reflections repeat every 72 degrees.
fullScreenMismatch() {
  startFullScreen "$workDir/screen.ppm" >/dev/null
  python3 "$here/screen_check.py" turn "$workDir/screen.ppm" 72
  pressKeyIn "$title" space
  waitForSaverExit 30
}

wine reg delete "$key" /f >/dev/null 2>&1

# A fresh user: the default is on; clear it, OK.
openDialog checked /c
toggleTo unchecked
closeDialogWith Return
stored=$(storedUseMirrors)
echo "after OK: UseMirrors $stored"
[[ $stored == "REG_DWORD 0x0" ]] || fail "OK stored '$stored', not REG_DWORD 0x0"

# Read afresh by the next dialog (no argument this time); a change cancelled.
openDialog unchecked
toggleTo checked
closeDialogWith Escape
stored=$(storedUseMirrors)
echo "after Cancel: UseMirrors $stored"
[[ $stored == "REG_DWORD 0x0" ]] || fail "Cancel changed UseMirrors to '$stored'"

# "/c:<window>": the dialog is modal to that window.
wine "$host" window >"$workDir/owner.log" 2>&1 &
ownerPid=$!
ownerShown() {
  grep -q '^window ' "$workDir/owner.log"
}
waitFor 60 ownerShown || fail "the helper's window did not appear"
owner=$(awk '$1 == "window" { print $2 }' "$workDir/owner.log" | tr -d '\r')
openDialog unchecked "/c:$owner"
ownership=$(timeout 120 wine "$host" inspect "$dialogTitle" 2>/dev/null | tr -d '\r' | grep '^owner')
echo "dialog of /c:$owner: $ownership"
[[ $ownership == "owner $owner disabled" ]] || fail "the dialog is not modal to $owner: $ownership"
closeDialogWith Escape
kill "$ownerPid" 2>/dev/null

unmirrored=$(fullScreenMismatch)
echo "without mirrors: mismatch at 72 degrees $unmirrored"

# A damaged value (a string) counts as the default in the dialog and in "/s".
wine reg add "$key" /v UseMirrors /t REG_SZ /d 0 /f >/dev/null 2>&1
openDialog checked /c
closeDialogWith Escape
mirrored=$(fullScreenMismatch)
echo "with a damaged value: mismatch at 72 degrees $mirrored"

awk -v m="$mirrored" 'BEGIN { exit !(m < 3) }' ||
  fail "a damaged value did not draw the mirrored figure (mismatch $mirrored)"
awk -v m="$mirrored" -v u="$unmirrored" 'BEGIN { exit !(u > 2 * m + 1.5) }' ||
  fail "UseMirrors 0 still drew the mirror symmetry ($unmirrored against $mirrored)"
echo "PASS: settings dialog, registry, and /s with and without mirrors"
