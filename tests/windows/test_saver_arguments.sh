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
source "$here/saver_session.sh"

begin_wine_session

# Arguments that end the saver at once and quietly.
for arguments in "/a" "/A 4242" "/p 12345" "/p:0"; do
    # shellcheck disable=SC2086  # the words are the arguments
    start_saver $arguments
    wait_for_saver_exit 60
    [[ $saver_status == 0 ]] || fail "'$arguments' ended with exit code $saver_status"
    [[ -z $(window_titled Vitrel) ]] || fail "'$arguments' left a window titled Vitrel"
    echo "'$arguments': exit code 0, no window"
done

message_shown() {
    if saver_ended; then
        wait_for_saver_exit 1
        fail "the saver ended with exit code $saver_status without a message ($(saver_log_tail))"
    fi
    [[ -n $(window_titled Vitrel) ]]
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
    start_saver $arguments
    wait_for 60 message_shown || fail "no message titled Vitrel for '$arguments'"
    texts=$(timeout 120 wine "$host" texts Vitrel 2>/dev/null | tr -d '\r')
    grep -q -F -- "$expected" <<<"$texts" || fail "the message for '$arguments' says: $texts"
    send_keys_to Vitrel Return
    wait_for_saver_exit 30
    [[ $saver_status == 1 ]] || fail "'$arguments' ended with exit code $saver_status, not 1"
    echo "'$arguments': message \"$(grep -F -- "$expected" <<<"$texts")\", exit code 1"
done

# The file name decides: the exe copied to an upper-case .SCR is the saver.
cp "$exe" "$WORK_DIR/GLIMMORA.SCR"
saver=$WORK_DIR/GLIMMORA.SCR
start_saver /x
wait_for 60 message_shown || fail "GLIMMORA.SCR /x showed no message titled Vitrel"
send_keys_to Vitrel Return
wait_for_saver_exit 30
[[ $saver_status == 1 ]] || fail "GLIMMORA.SCR /x ended with exit code $saver_status"
echo "GLIMMORA.SCR (a copy of glimmora.exe) is the saver"

# glimmora.exe takes no arguments: "/s" is the standalone program.
saver=$exe
start_saver /s
glimmora_is() {
    local id
    program_running || fail "glimmora.exe /s ended early ($(saver_log_tail))"
    id=$(window_titled Glimmora)
    [[ -n $id && $(window_geometry "$id") == $1 ]]
}
wait_for 60 glimmora_is 1024x768+0+0 || fail "glimmora.exe /s made no full-screen Glimmora window"
for attempt in 1 2 3; do
    send_keys_to Glimmora F1
    wait_for 20 glimmora_is '1016x704+*' && break
    ((attempt < 3)) || fail "F1 gave glimmora.exe /s no 1016 x 704 window"
done
send_keys_to Glimmora Escape
wait_for_saver_exit 30
[[ $saver_status == 0 ]] || fail "glimmora.exe /s ended with exit code $saver_status"
echo "glimmora.exe /s: full screen, F1 to a window, Escape with exit code 0"
echo "PASS: arguments"
