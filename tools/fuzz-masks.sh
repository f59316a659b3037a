#!/usr/bin/env bash
# Runs the mask decoder fuzzer for SECONDS (default 60), seeded with both
# masks and the decoder's test fixtures. The corpus it grows stays in the
# build tree for the next run. A crash keeps its input under CORPUS/../crashes:
# fix the fault, then add the input to tests/fixtures/fuzz/ so the unit tests
# replay it.
#
#   tools/fuzz-masks.sh build-fuzz/fuzz/glimmora-mask-fuzzer [SECONDS]
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
fuzzer=$(realpath "$1")
seconds=${2:-60}
work=$(dirname "$fuzzer")/mask-fuzzing
mkdir -p "$work/corpus" "$work/seeds" "$work/crashes"
cp "$repo"/resources/*.jpg "$repo"/tests/fixtures/*.jpg "$repo"/tests/fixtures/*.bin \
    "$repo"/tests/fixtures/fuzz/* "$work/seeds/"

export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$repo/tools/sanitizers/lsan.supp:print_suppressions=0"
# libjpeg's warnings about damaged data fill the log; it is shown on failure.
log="$work/fuzz.log"
if ! "$fuzzer" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/crashes/" "$work/corpus" "$work/seeds" >"$log" 2>&1; then
    grep -v '^Corrupt JPEG\|^Premature end\|^Invalid SOS\|^Warning' "$log" | tail -n 80
    echo "FAIL: the mask fuzzer found a fault; its input is in $work/crashes/" >&2
    exit 1
fi
grep -E '^stat::(number_of_executed_units|peak_rss_mb|new_units_added)|^Done' "$log" || true
echo "mask fuzzing: no fault in $seconds s; corpus of $(ls "$work/corpus" | wc -l) inputs"
