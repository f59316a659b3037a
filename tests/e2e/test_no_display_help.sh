#!/usr/bin/env bash
# --help and --version need no display: with neither DISPLAY nor
# WAYLAND_DISPLAY set they print on standard output, nothing on standard
# error, and end with exit code 0 at once. The help names every mode and
# option, the version is the project's (from CMakeLists.txt). Any other
# command line without a display still tries to open a window.
set -u
sources=$(realpath "$(dirname "$0")/../..")
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"
version=$(sed -n 's/^project(Glimmora VERSION \([0-9.]*\) .*/\1/p' "$sources/CMakeLists.txt")
[[ -n $version ]] || fail "no version in $sources/CMakeLists.txt"

# Runs the program without a display; sets CODE and ELAPSED_MS.
run_without_display() {
    local started
    started=$(date +%s%N)
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$PROGRAM" "$@" \
        >"$WORK_DIR/stdout" 2>"$WORK_DIR/stderr" &
    PROGRAM_PID=$!
    track_pid "$PROGRAM_PID"
    wait_for_exit "$PROGRAM_PID" 20
    CODE=$?
    ELAPSED_MS=$((($(date +%s%N) - started) / 1000000))
    ((CODE == 124)) && fail "$*: the program did not end"
}

for word in --help -h; do
    run_without_display "$word"
    ((CODE == 0)) || fail "$word: exit code $CODE"
    [[ -s "$WORK_DIR/stderr" ]] && fail "$word: wrote on standard error"
    ((ELAPSED_MS < 1000)) || fail "$word: took $ELAPSED_MS ms"
    for usage in "glimmora " "--root " "--window-id ID " "--mirrors, --no-mirrors " \
        "--glow, --no-glow " "--reflections N " "-fps, -window, -visual V " "--help, -h " \
        "--version "; do
        grep -q -- "^  $usage" "$WORK_DIR/stdout" || fail "$word: no line for '$usage'"
    done
    grep -q "4 to 60 reflections, default 10" "$WORK_DIR/stdout" ||
        fail "$word: no range of the reflections"
    echo "$word: exit 0 after $ELAPSED_MS ms, $(wc -l <"$WORK_DIR/stdout") lines"
done

run_without_display --version
((CODE == 0)) || fail "--version: exit code $CODE"
[[ -s "$WORK_DIR/stderr" ]] && fail "--version: wrote on standard error"
[[ $(cat "$WORK_DIR/stdout") == "glimmora $version" ]] ||
    fail "--version printed '$(cat "$WORK_DIR/stdout")', expected 'glimmora $version'"
echo "--version: $(cat "$WORK_DIR/stdout")"

# Only the whole command line asks: with more words the program goes on as
# before, here to the standalone program's or the hack's missing display.
for arguments in "--help --version" "--version --no-glow" "-help"; do
    # shellcheck disable=SC2086
    run_without_display $arguments
    [[ -s "$WORK_DIR/stdout" ]] && fail "$arguments: printed '$(head -n1 "$WORK_DIR/stdout")'"
    grep -q "Error" "$WORK_DIR/stderr" || fail "$arguments: no error for the missing display"
    echo "$arguments: exit $CODE: $(head -n1 "$WORK_DIR/stderr")"
done
echo "PASS"
