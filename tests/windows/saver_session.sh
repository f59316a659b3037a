# Sourced by the screen saver tests after wine_session.sh: starting the saver
# in the background, waiting for its windows and its end, and screenshots.

saverPid=
saverLog=
workDir=
# The title of the full-screen window: string 1, the saver's listed name.
title="Vitrel screen saver"

# Starts `wine SAVER ARGS...` in the background; sets saverPid.
startSaver() {
  saverLog=$(mktemp)
  wine "$saver" "$@" >"$saverLog" 2>&1 &
  saverPid=$!
}

saverRunning() {
  processRunning "$saverPid"
}

saverEnded() {
  ! saverRunning
}

# Waits for the saver's exit and sets saverStatus; fails after SECONDS.
waitForSaverExit() {
  waitFor "$1" saverEnded || fail "the saver still runs after $1 s"
  wait "$saverPid"
  saverStatus=$?
  saverPid=
}

stopSaver() {
  [[ -n $saverPid ]] && kill "$saverPid" 2>/dev/null
  saverPid=
  return 0
}

# The id of the visible window titled exactly TITLE, or nothing.
windowTitled() {
  xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1
}

# WIDTHxHEIGHT+X+Y of the window, or nothing once it has gone.
geometryOf() {
  local WIDTH= HEIGHT= X= Y= shell
  shell=$(xdotool getwindowgeometry --shell "$1" 2>/dev/null) || return 0
  eval "$shell"
  echo "${WIDTH}x${HEIGHT}+${X}+${Y}"
}

# Focuses the window titled TITLE and presses KEY.
pressKeyIn() {
  local title=$1 key=$2
  timeout 30 xdotool search --sync --onlyvisible --name "^$title\$" windowfocus --sync \
    >/dev/null 2>&1 || fail "no window '$title' to focus for $key"
  xdotool key --delay 50 "$key"
}

# Screenshot of the whole X screen into FILE (binary PPM).
screenshot() {
  import -window root -depth 8 "ppm:$1" 2>/dev/null
}

# Takes screenshots into FILE until one shows a drawn figure (60 s at most).
screenshotDrawn() {
  local file=$1 deadline=$((SECONDS + 60))
  until screenshot "$file" && python3 "$here/screen_check.py" drawn "$file" >/dev/null; do
    saverRunning || fail "the saver ended before drawing ($(tail -n 3 "$saverLog"))"
    ((SECONDS < deadline)) || {
      python3 "$here/screen_check.py" drawn "$file"
      fail "no drawn figure on the screen within 60 s"
    }
    sleep 0.5
  done
  python3 "$here/screen_check.py" drawn "$file"
}

# Milliseconds since the epoch.
nowMs() {
  echo $(($(date +%s%N) / 1000000))
}

# The saver's window covers the whole (virtual) screen.
coversScreen() {
  local id
  saverRunning || fail "the saver ended early ($(tail -n 3 "$saverLog"))"
  id=$(windowTitled "$title")
  [[ -n $id && $(geometryOf "$id") == 1024x768+0+0 ]]
}

# Starts "/s" with the cursor at the screen's centre, waits until it covers
# the screen and draws, and leaves the screenshot in FILE.
startFullScreen() {
  xdotool mousemove 512 384
  startSaver /s
  waitFor 60 coversScreen || fail "no 1024x768+0+0 window titled '$title'"
  screenshotDrawn "$1"
}

# The start of every saver test: an X server, a Wine prefix and a working
# folder of its own (workDir, the current directory), all taken down again
# with the saver at exit.
beginSaverTest() {
  workDir=$(mktemp -d)
  trap endSaverTest EXIT
  startXServer
  startWinePrefix
  cd "$workDir" || fail "no work directory"
}

endSaverTest() {
  stopSaver
  stopWineSession
  rm -rf "$workDir"
}
