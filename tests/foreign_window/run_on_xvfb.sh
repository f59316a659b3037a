#!/usr/bin/env bash
# Runs the foreign-window tests on an X server of their own.
set -u
tests=$(realpath "$1")
source "$(dirname "$0")/../toolbox.sh"
begin_work_dir
start_xvfb 640x480x24
"$tests" || fail "the foreign-window tests failed"
