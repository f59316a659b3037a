#!/usr/bin/env bash
# glimmora.scr /s under Wine on a 1024 x 768 X server: one window titled as
# the saver over the whole screen draws the kaleidoscope, and it ends with
# exit code 0 within 2 s on a key (P, which writes no snapshot here), a mouse
# button, a mouse move of 50 pixels, and another window taking the
# activation; a move of one pixel and the system menu's Close leave it
# running. The window is a top-most popup tool window.
#
#   test_saver_full_screen.sh PATH/TO/glimmora.scr PATH/TO/glimmora_saver_host.exe
set -uo pipefail

saver=$(realpath "${1:?usage: $0 glimmora.scr glimmora_saver_host.exe}")
host=$(realpath "${2:?usage: $0 glimmora.scr glimmora_saver_host.exe}")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/wine_session.sh"
source "$here/saver_session.sh"

beginSaverTest
# Ends the running saver with ACTION... and checks exit code 0 within 2 s.
endsWithin2s() {
  local what=$1 start elapsed
  shift
  start=$(nowMs)
  "$@"
  waitForSaverExit 30
  elapsed=$(($(nowMs) - start))
  echo "$what: exit code $saverStatus after $elapsed ms"
  [[ $saverStatus == 0 ]] || fail "$what: exit code $saverStatus"
  ((elapsed <= 2000)) || fail "$what: the saver took $elapsed ms to end"
}

focusAndPress() {
  pressKeyIn "$title" "$1"
}

# Another program's window comes to the front and takes the activation; the
# time counts from when its window is on the screen, since starting a Wine
# process alone takes seconds.
otherWindowShown() {
  [[ -n $(windowTitled 'Saver host') ]]
}

otherWindowActivates() {
  wine "$host" window >"$workDir/other.log" 2>&1 &
  otherPid=$!
  waitFor 60 otherWindowShown || fail "the other window did not appear"
}

startFullScreen "$workDir/screen.ppm"
echo "window over the screen: $(geometryOf "$(windowTitled "$title")")"
endsWithin2s "key P" focusAndPress p
[[ -z $(ls "$workDir"/snap_* 2>/dev/null) ]] || fail "P wrote a snapshot in the saver"

startFullScreen "$workDir/screen.ppm"
xdotool mousemove_relative 1 0
sleep 3
saverRunning || fail "a mouse move of one pixel ended the saver"
echo "one pixel: still running"
endsWithin2s "mouse move of 50 pixels" xdotool mousemove_relative 50 0

# The window's kind, and the system menu's Close refused.
startFullScreen "$workDir/screen.ppm"
styles=$(timeout 120 wine "$host" inspect "$title" 2>/dev/null | tr -d '\r')
echo "styles: $(echo $styles)"
grep -q -x 'popup topmost toolwindow' <<<"$styles" || fail "not a top-most popup tool window"
timeout 120 wine "$host" sysclose "$title" >/dev/null 2>&1 || fail "could not send SC_CLOSE"
sleep 3
saverRunning || fail "SC_CLOSE ended the saver"
echo "SC_CLOSE refused"
endsWithin2s "mouse button" xdotool click 1

startFullScreen "$workDir/screen.ppm"
otherPid=
otherWindowActivates
endsWithin2s "another window activated" true
kill "$otherPid" 2>/dev/null
echo "PASS: full screen draws and ends on a key, a button, a move and another window"
