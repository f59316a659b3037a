#!/usr/bin/env bash
# Fetching the library sources leaves /etc/apt exactly as it was: the same
# files, links, modes and contents before and after a real apt-get update and
# apt-get source through the private source list.
#
#   test_apt_untouched.sh
set -uo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$repo/tests/toolbox.sh"
begin_work_dir

apt_tree() {
    find /etc/apt -printf '%p %y %m %U:%G %l\n' | sort
    find /etc/apt -type f -exec sha256sum {} + | sort
}

apt_tree >"$WORK_DIR/before"
"$repo/tools/windows/fetch-and-build-libs.sh" --fetch-only "$WORK_DIR/deps" >"$WORK_DIR/fetch.log" 2>&1 ||
    fail "fetching the sources failed: $(tail -n 20 "$WORK_DIR/fetch.log")"
tail -n 1 "$WORK_DIR/fetch.log"
apt_tree >"$WORK_DIR/after"
diff "$WORK_DIR/before" "$WORK_DIR/after" || fail "/etc/apt changed"
echo "PASS: /etc/apt unchanged ($(wc -l <"$WORK_DIR/before") entries compared)"
