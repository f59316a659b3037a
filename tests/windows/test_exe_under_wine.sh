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

# The id of the visible Glimmora window, once there is one.
glimmoraWindow() {
  timeout 60 xdotool search --sync --onlyvisible --name '^Glimmora$' 2>/dev/null | head -n 1
}

# WIDTHxHEIGHT+X+Y of the window, or nothing once it has gone.
geometryOf() {
  local WIDTH= HEIGHT= X= Y= shell
  shell=$(xdotool getwindowgeometry --shell "$1" 2>/dev/null) || return 0
  eval "$shell"
  echo "${WIDTH}x${HEIGHT}+${X}+${Y}"
}

# Waits for a visible Glimmora window that covers the screen (fullscreen) or
# has the 1016 x 704 client area of the windowed mode, and prints its id.
waitForWindow() {
  local mode=$1 deadline=$((SECONDS + 60)) id geometry=
  while ((SECONDS < deadline)); do
    kill -0 "$programPid" 2>/dev/null || fail "the program ended early (log: $(tail -n 3 "$workDir/wine.log"))"
    id=$(glimmoraWindow)
    geometry=
    [[ -n $id ]] && geometry=$(geometryOf "$id")
    if [[ -n $geometry ]]; then
      if [[ $mode == fullscreen && $geometry == 1024x768+0+0 ]] ||
        [[ $mode == windowed && $geometry == 1016x704+* ]]; then
        echo "$id $geometry"
        return 0
      fi
    fi
    sleep 0.2
  done
  fail "no $mode Glimmora window (last seen: ${geometry:-none})"
}

pressKey() {
  xdotool search --sync --onlyvisible --name '^Glimmora$' windowfocus --sync >/dev/null 2>&1
  xdotool key --delay 50 "$1"
}

snapshotComplete() {
  [[ -f $1 ]] && tail -c 12 "$1" | grep -q IEND
}

echo "full screen: $(waitForWindow fullscreen)"

pressKey p
snapshot=$workDir/snap_1024_x_768_1.png
waitFor 60 snapshotComplete "$snapshot" || fail "P wrote no snap_1024_x_768_1.png ($(ls "$workDir"))"
python3 "$here/snapshot_check.py" "$snapshot" 1024 768 || fail "the snapshot is not a drawn frame"

pressKey F1
echo "windowed: $(waitForWindow windowed)"
pressKey F1
echo "full screen again: $(waitForWindow fullscreen)"

pressKey Escape
waitFor 60 bash -c "! kill -0 $programPid 2>/dev/null" || fail "Escape did not end the program"
wait "$programPid"
status=$?
programPid=
[[ $status == 0 ]] || fail "exit code $status after Escape"
echo "PASS: full screen, snapshot, F1 to a window and back, Escape with exit code 0"
