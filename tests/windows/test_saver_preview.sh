#!/usr/bin/env bash
# glimmora.scr /p <window> under Wine: glimmora_saver_host makes the host
# window, starts the saver in it, and checks the child's place and size, that
# it follows one resize of the host, and that the saver ends with exit code 0
# within 2 s of the host's destruction. (Wine draws GL child windows
# offscreen, so the preview's pixels are not looked at.)
#
#   test_saver_preview.sh PATH/TO/glimmora.scr PATH/TO/glimmora_saver_host.exe
set -uo pipefail

saver=$(realpath "${1:?usage: $0 glimmora.scr glimmora_saver_host.exe}")
host=$(realpath "${2:?usage: $0 glimmora.scr glimmora_saver_host.exe}")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/wine_session.sh"

begin_wine_session
timeout 300 wine "$host" preview "$saver" >"$WORK_DIR/preview.log" 2>&1
status=$?
tr -d '\r' <"$WORK_DIR/preview.log"
[[ $status == 0 ]] || fail "the preview host reported exit code $status"
echo "PASS: preview in a host window"
