#!/usr/bin/env bash
# What glimmora.scr does with arguments that are no saver mode, and that the
# name alone makes the saver: "/a" and "/p" with a handle that is no window
# end at once with exit code 0; "/p" without a handle, "/p abc" and "/x" show
# a message titled "Vitrel" that names the argument, and end with exit code 1
# once it is dismissed; a copy of glimmora.exe named GLIMMORA.SCR is the
# saver, while glimmora.exe with "/s" is still the standalone program (a
# full-screen window titled Glimmora that F1 makes windowed).
#
#   test_saver_arguments.sh glimmora.scr glimmora.exe glimmora_saver_host.exe
set -uo pipefail

usage="usage: $0 glimmora.scr glimmora.exe glimmora_saver_host.exe"
saver=$(realpath "${1:?$usage}")
exe=$(realpath "${2:?$usage}")
host=$(realpath "${3:?$usage}")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/wine_session.sh"
source "$here/saver_session.sh"

beginSaverTest

# Arguments that end the saver at once and quietly.
for arguments in "/a" "/A 4242" "/p 12345" "/p:0"; do
  # shellcheck disable=SC2086  # the words are the arguments
  startSaver $arguments
  waitForSaverExit 60
  [[ $saverStatus == 0 ]] || fail "'$arguments' ended with exit code $saverStatus"
  [[ -z $(windowTitled Vitrel) ]] || fail "'$arguments' left a window titled Vitrel"
  echo "'$arguments': exit code 0, no window"
done

messageShown() {
  if saverEnded; then
    waitForSaverExit 1
    fail "the saver ended with exit code $saverStatus without a message ($(tail -n 3 "$saverLog"))"
  fi
  [[ -n $(windowTitled Vitrel) ]]
}

# Refused arguments: "ARGUMENTS|TEXT THE MESSAGE MUST HOLD".
refusedCases=(
  '/p|/p <window>'
  '/p abc|"abc" is not a window handle'
  '/x|Unknown option "/x"'
  '-s extra|Unexpected argument "extra"'
)
for refused in "${refusedCases[@]}"; do
  arguments=${refused%%|*}
  expected=${refused#*|}
  # shellcheck disable=SC2086
  startSaver $arguments
  waitFor 60 messageShown || fail "no message titled Vitrel for '$arguments'"
  texts=$(timeout 120 wine "$host" texts Vitrel 2>/dev/null | tr -d '\r')
  grep -q -F -- "$expected" <<<"$texts" || fail "the message for '$arguments' says: $texts"
  pressKeyIn Vitrel Return
  waitForSaverExit 30
  [[ $saverStatus == 1 ]] || fail "'$arguments' ended with exit code $saverStatus, not 1"
  echo "'$arguments': message \"$(grep -F -- "$expected" <<<"$texts")\", exit code 1"
done

# The file name decides: the exe copied to an upper-case .SCR is the saver.
cp "$exe" "$workDir/GLIMMORA.SCR"
saver=$workDir/GLIMMORA.SCR
startSaver /x
waitFor 60 messageShown || fail "GLIMMORA.SCR /x showed no message titled Vitrel"
pressKeyIn Vitrel Return
waitForSaverExit 30
[[ $saverStatus == 1 ]] || fail "GLIMMORA.SCR /x ended with exit code $saverStatus"
echo "GLIMMORA.SCR (a copy of glimmora.exe) is the saver"

# glimmora.exe takes no arguments: "/s" is the standalone program.
saver=$exe
startSaver /s
glimmoraIs() {
  local id
  saverRunning || fail "glimmora.exe /s ended early ($(tail -n 3 "$saverLog"))"
  id=$(windowTitled Glimmora)
  [[ -n $id && $(geometryOf "$id") == $1 ]]
}
waitFor 60 glimmoraIs 1024x768+0+0 || fail "glimmora.exe /s made no full-screen Glimmora window"
for attempt in 1 2 3; do
  pressKeyIn Glimmora F1
  waitFor 20 glimmoraIs '1016x704+*' && break
  ((attempt < 3)) || fail "F1 gave glimmora.exe /s no 1016 x 704 window"
done
pressKeyIn Glimmora Escape
waitForSaverExit 30
[[ $saverStatus == 0 ]] || fail "glimmora.exe /s ended with exit code $saverStatus"
echo "glimmora.exe /s: full screen, F1 to a window, Escape with exit code 0"
echo "PASS: arguments"
