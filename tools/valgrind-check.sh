#!/usr/bin/env bash
# Runs the program under valgrind's memcheck on its own small X server
# (320 x 240, so llvmpipe stays bearable), with F1 twice, T, P and Escape.
# Fails on any invalid read or write, use of uninitialised memory or bad
# free anywhere in the process (third-party noise is suppressed in
# tools/sanitizers/valgrind.supp), and on any block definitely lost by our
# own code (the first caller of the allocator is the program itself); what
# the GL driver, SDL or fontconfig keep for the life of the process is
# listed but not counted.
#
#   tools/valgrind-check.sh build/glimmora
set -u
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program=$(realpath "$1")
source "$repo/tests/toolbox.sh"
begin_work_dir

log="$WORK_DIR/valgrind.log"
start_xvfb 320x240x24
started=$SECONDS
start_program valgrind --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=definite \
    --track-origins=yes --num-callers=40 --suppressions="$repo/tools/sanitizers/valgrind.supp" \
    --log-file="$log" "$program"
first=$(wait_for_window '^Glimmora$' 180) || fail "no window under valgrind"
send_keys "$first" F1
windowed=$(wait_for_new_window '^Glimmora$' "$first" 180) || fail "F1 made no window"
send_keys "$windowed" F1
again=$(wait_for_new_window '^Glimmora$' "$windowed" 180) || fail "the second F1 made no window"
send_keys "$again" t p t
wait_for_file "snap_*.png" 180 >/dev/null || fail "no snapshot under valgrind"
send_keys "$again" Escape
wait_for_exit "$PROGRAM_PID" 180
code=$?
echo "valgrind run: exit code $code after $((SECONDS - started)) s"
((code == 0)) || { cat "$log"; fail "exit code $code under valgrind"; }

# Memory errors anywhere, after the suppressions.
errors=$(grep -cE '== (Invalid (read|write|free)|Mismatched free|Conditional jump or move depends on uninitialised|Use of uninitialised|Syscall param .* uninitialised|Source and destination overlap)' "$log")

# Definitely lost blocks whose first caller past the allocator is our
# program: valgrind names it "(in <program>)" or by one of our source files.
ours=$(awk -v program="$program" '
    /definitely lost in loss record/ { record = 1; decided = 0; next }
    record && /^==[0-9]+== *$/ { record = 0; next }
    record && !decided && /(at|by) 0x/ {
        if ($0 ~ /(malloc|calloc|realloc|strdup|memalign|operator new)/) next
        decided = 1
        if (index($0, "(in " program ")") || $0 ~ /\((app|render|pattern|assets|platform)\//) ours++
    }
    END { print ours + 0 }' "$log")

grep -E 'definitely lost:|indirectly lost:|ERROR SUMMARY' "$log" | sed 's/^==[0-9]*== */valgrind: /'
echo "memory errors: $errors; definitely lost blocks allocated by our code: $ours"
if ((errors > 0 || ours > 0)); then
    cat "$log"
    fail "valgrind found $errors memory errors and $ours leaks in our code"
fi
echo "PASS"
