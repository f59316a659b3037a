# Sourced by the Windows tests: a private X server at 1024 x 768 and a Wine
# prefix. Both are stopped by stopWineSession, which the sourcing script sets
# as its EXIT trap. An existing WINEPREFIX (from run-wine-tests.sh) is reused.

xServerPid=
ownWinePrefix=
# A test stopped by a signal (the runner's timeout) still runs its EXIT trap.
trap 'exit 143' TERM
trap 'exit 130' INT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# True while process PID runs; an exited child that is not yet waited for
# (a zombie) has ended.
processRunning() {
  local state
  state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d ' ' -f 1)
  [[ -n $state && $state != Z ]]
}

# Polls COMMAND until it succeeds or SECONDS have passed.
waitFor() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

startXServer() {
  local displayFile
  displayFile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$displayFile" 2>/dev/null &
  xServerPid=$!
  waitFor 30 test -s "$displayFile" || fail "Xvfb did not start"
  export DISPLAY=:$(head -n 1 "$displayFile")
  rm -f "$displayFile"
}

startWinePrefix() {
  export WINEDEBUG=-all
  if [[ -z ${WINEPREFIX:-} ]]; then
    WINEPREFIX=$(mktemp -d /tmp/glimmora-wine.XXXXXX)
    export WINEPREFIX
    ownWinePrefix=$WINEPREFIX
  fi
  if [[ ! -f $WINEPREFIX/system.reg ]]; then
    WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1 || fail "wineboot failed"
    wineserver -w
  fi
}

stopWineSession() {
  [[ -n ${WINEPREFIX:-} ]] && wineserver -k 2>/dev/null
  if [[ -n $xServerPid ]]; then
    kill "$xServerPid" 2>/dev/null
    wait "$xServerPid" 2>/dev/null
  fi
  [[ -n $ownWinePrefix ]] && rm -rf "$ownWinePrefix"
  return 0
}
