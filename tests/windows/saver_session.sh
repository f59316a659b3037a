# shellcheck shell=bash
# The screen saver tests' helpers, on top of wine_session.sh: starting the
# saver (the path in $saver) in the background, waiting for its windows and
# its end, and screenshots. $here is the folder of the tests.

[[ -n ${SAVER_SESSION_LOADED:-} ]] && return 0
SAVER_SESSION_LOADED=1
source "$(dirname "${BASH_SOURCE[0]}")/wine_session.sh"

# The title of the full-screen window: string 1, the saver's listed name.
title="Vitrel screen saver"
saver_status=

# Starts `wine SAVER ARGS...` in the background; its output goes to
# WORK_DIR/stdout and WORK_DIR/stderr.
start_saver() {
    start_program wine "$saver" "$@"
}

# The last lines the saver wrote, for a failure's message.
saver_log_tail() {
    tail -n 3 "$WORK_DIR/stdout" "$WORK_DIR/stderr" 2>/dev/null
}

saver_ended() {
    ! program_running
}

# Waits for the saver's exit and sets saver_status; fails after SECONDS.
wait_for_saver_exit() {
    wait_for "$1" saver_ended || fail "the saver still runs after $1 s"
    wait "$PROGRAM_PID"
    saver_status=$?
}

# Ends the running saver with ACTION... and expects exit code 0 within
# LIMIT_MS of the action: saver_ends_within LIMIT_MS WHAT ACTION...
saver_ends_within() {
    local limit=$1 what=$2 start elapsed
    shift 2
    start=$(now_ms)
    "$@"
    wait_for_saver_exit 30
    elapsed=$(($(now_ms) - start))
    echo "$what: exit code $saver_status after $elapsed ms"
    [[ $saver_status == 0 ]] || fail "$what: exit code $saver_status"
    ((elapsed <= limit)) || fail "$what: the saver took $elapsed ms to end"
}

# Screenshot of the whole X screen into FILE (binary PPM).
screenshot() {
    import -window root -depth 8 "ppm:$1" 2>/dev/null
}

# Takes screenshots into FILE until one shows a drawn figure (60 s at most).
screenshot_drawn() {
    local file=$1 deadline=$((SECONDS + 60))
    until screenshot "$file" && python3 "$here/screen_check.py" drawn "$file" >/dev/null; do
        program_running || fail "the saver ended before drawing ($(saver_log_tail))"
        ((SECONDS < deadline)) || {
            python3 "$here/screen_check.py" drawn "$file"
            fail "no drawn figure on the screen within 60 s"
        }
        sleep 0.5
    done
    python3 "$here/screen_check.py" drawn "$file"
}

# The saver's window covers the whole (virtual) screen.
covers_screen() {
    local id
    program_running || fail "the saver ended early ($(saver_log_tail))"
    id=$(window_titled "$title")
    [[ -n $id && $(window_geometry "$id") == 1024x768+0+0 ]]
}

# Starts "/s" with the cursor at the screen's centre, waits until it covers
# the screen and draws, and leaves the screenshot in FILE.
start_full_screen() {
    xdotool mousemove 512 384
    start_saver /s
    wait_for 60 covers_screen || fail "no 1024x768+0+0 window titled '$title'"
    screenshot_drawn "$1"
}
