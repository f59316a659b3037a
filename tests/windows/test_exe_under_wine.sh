#!/usr/bin/env bash
# The Windows executable under Wine on a 1024 x 768 X server: it opens full
# screen and draws, P writes a snapshot with its three text chunks, F1 goes to
# a window and back, and Escape ends it with exit code 0.
#
#   test_exe_under_wine.sh PATH/TO/glimmora.exe
set -uo pipefail

exe=$(realpath "${1:?usage: $0 glimmora.exe}")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/wine_session.sh"

workDir=$(mktemp -d)
programPid=
finish() {
  [[ -n $programPid ]] && kill "$programPid" 2>/dev/null
  stopWineSession
  rm -rf "$workDir"
}
trap finish EXIT

startXServer
startWinePrefix
cd "$workDir" || fail "no work directory"
wine "$exe" >"$workDir/wine.log" 2>&1 &
programPid=$!

programRunning() {
  processRunning "$programPid"
}

endedEarly() {
  wait "$programPid"
  local status=$?
  programPid=
  fail "the program ended early with exit code $status (log: $(tail -n 3 "$workDir/wine.log"))"
}

# The id of the visible Glimmora window, or nothing while there is none.
glimmoraWindow() {
  xdotool search --onlyvisible --name '^Glimmora$' 2>/dev/null | head -n 1
}

# WIDTHxHEIGHT+X+Y of the window, or nothing once it has gone.
geometryOf() {
  local WIDTH= HEIGHT= X= Y= shell
  shell=$(xdotool getwindowgeometry --shell "$1" 2>/dev/null) || return 0
  eval "$shell"
  echo "${WIDTH}x${HEIGHT}+${X}+${Y}"
}

# True when a visible Glimmora window covers the screen (fullscreen) or has
# the 1016 x 704 client area of the windowed mode; sets foundWindow to its id
# and geometry. Fails the test if the program has ended.
foundWindow=
windowIs() {
  local mode=$1 id geometry=
  programRunning || endedEarly
  id=$(glimmoraWindow)
  [[ -n $id ]] && geometry=$(geometryOf "$id")
  foundWindow="$id $geometry"
  [[ $mode == fullscreen && $geometry == 1024x768+0+0 ]] ||
    [[ $mode == windowed && $geometry == 1016x704+* ]]
}

pressKey() {
  timeout 30 xdotool search --sync --onlyvisible --name '^Glimmora$' windowfocus --sync \
    >/dev/null 2>&1 || fail "no Glimmora window to focus for $1"
  xdotool key --delay 50 "$1"
}

# On a loaded machine a key sent just after a new Wine window appeared was
# seen to have no effect at all, so a key whose effect has not shown after
# 20 s is pressed again.
pressUntil() {
  local key=$1 attempt
  shift
  for attempt in 1 2 3; do
    pressKey "$key"
    waitFor 20 "$@" && return 0
    echo "no effect of $key yet (attempt $attempt)"
  done
  return 1
}

snapshotComplete() {
  [[ -f $1 ]] && tail -c 12 "$1" | grep -q IEND
}

programEnded() {
  ! programRunning
}

waitFor 60 windowIs fullscreen || fail "no full-screen Glimmora window (last seen: $foundWindow)"
echo "full screen: $foundWindow"

snapshot=$workDir/snap_1024_x_768_1.png
pressUntil p snapshotComplete "$snapshot" || fail "P wrote no snap_1024_x_768_1.png ($(ls "$workDir"))"
python3 "$here/snapshot_check.py" "$snapshot" 1024 768 || fail "the snapshot is not a drawn frame"

pressUntil F1 windowIs windowed || fail "F1 gave no 1016 x 704 window (last seen: $foundWindow)"
echo "windowed: $foundWindow"
pressUntil F1 windowIs fullscreen || fail "F1 gave no full-screen window again (last seen: $foundWindow)"
echo "full screen again: $foundWindow"

pressUntil Escape programEnded || fail "Escape did not end the program"
wait "$programPid"
status=$?
programPid=
[[ $status == 0 ]] || fail "exit code $status after Escape"
echo "PASS: full screen, snapshot, F1 to a window and back, Escape with exit code 0"
