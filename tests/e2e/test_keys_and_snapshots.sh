#!/usr/bin/env bash
# The real program on a 1024 x 768 X server, driven by keys and judged by its
# own snapshots: P writes a correct, numbered PNG into the working directory;
# the picture has the kaleidoscope's five-fold symmetry at 10 reflections and
# loses it with the mirrors off; T shows the statistics overlay; the digits and
# arrows change the numbers it shows; S switches the glow; Down, M and Escape
# take effect.
set -u
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"

# Keys are handled before the next frame, and a snapshot reads the frame
# already drawn: let the program draw a few frames (its processor time grows)
# before a snapshot that must show a key's effect.
let_frames_pass() {
    frames_running 40 || fail "the program stopped drawing"
}

shots=0
# Presses P and waits until the next snapshot can be read whole; sets SHOT to
# its name (not a $(...) call: the count must survive).
snapshot() {
    let_frames_pass
    shots=$((shots + 1))
    local name="snap_1024_x_768_${shots}.png" deadline=$((SECONDS + 30))
    send_keys "$window" p
    until "$PROBE" size "$name" >/dev/null 2>&1; do
        ((SECONDS < deadline)) || fail "snapshot $name was not written"
        sleep 0.1
    done
    SHOT=$name
}

# Overlay text pixels in the box of statistics line N (1..4), overlay units.
line_text() {
    local top=$((68 + 20 * ($2 - 1)))
    "$PROBE" text "$1" 45 "$top" 260 $((top + 18))
}

start_xvfb
start_program "$PROGRAM"
window=$(wait_for_window '^Glimmora$' 20) || fail "no window appeared"

# A snapshot: exact name, chunks in order, the three texts.
snapshot; first=$SHOT
expected_chunks="IHDR 1024 768 8 2 0
tEXt
tEXt
zTXt"
chunks=$("$PROBE" chunks "$first")
[[ "$(head -n4 <<<"$chunks")" == "$expected_chunks" ]] || fail "chunks of $first: $chunks"
grep -vE '^(IHDR|tEXt|zTXt|text )' <<<"$chunks" | grep -v '^IDAT$' | grep -qv '^IEND$' &&
    fail "unexpected chunk in $first: $chunks"
[[ "$(grep -E '^(IDAT|IEND)$' <<<"$chunks" | tail -n1)" == IEND ]] || fail "no IEND last: $chunks"
grep -qx "text Title=$first" <<<"$chunks" || fail "title of $first: $chunks"
grep -qx "text Author=Ostrevane" <<<"$chunks" || fail "author of $first: $chunks"
grep -qx "text Description=Kaleidoscope Snapshot" <<<"$chunks" || fail "description: $chunks"

# Ten mirrored reflections repeat every 72 degrees; without mirrors they don't.
symmetric=$("$PROBE" turn "$first" 72)
send_keys "$window" m
snapshot; unmirrored=$SHOT
send_keys "$window" m
asymmetric=$("$PROBE" turn "$unmirrored" 72)
more_than 3 "$symmetric" || fail "10 reflections not symmetric: mismatch $symmetric"
more_than "$asymmetric" "$(awk -v s="$symmetric" 'BEGIN { print 2 * s + 1.5 }')" ||
    fail "mirrors off still symmetric: $asymmetric against $symmetric"

# T: the statistics overlay appears.
send_keys "$window" t
snapshot; overlay=$SHOT
read -r plainCount _ < <(line_text "$first" 1)
read -r overlayCount overlayHash < <(line_text "$overlay" 1)
((overlayCount > 40 && overlayCount > 4 * plainCount)) ||
    fail "no overlay text: $overlayCount pixels, $plainCount without T"

# Digit 1: 5 reflections, 5 wedges of 72 degrees: lines 1 to 3 change.
send_keys "$window" 1
snapshot; five=$SHOT
for line in 1 2 3; do
    [[ "$(line_text "$five" $line)" != "$(line_text "$overlay" $line)" ]] ||
        fail "key 1 left statistics line $line unchanged"
done
[[ "$(line_text "$five" 4)" == "$(line_text "$overlay" 4)" ]] || fail "key 1 changed isPartial"

# Right arrow: 5.1 reflections, a partial wedge: line 1 and line 4 change.
send_keys "$window" Right
snapshot; partial=$SHOT
[[ "$(line_text "$partial" 1)" != "$(line_text "$five" 1)" ]] || fail "Right left the count"
[[ "$(line_text "$partial" 4)" != "$(line_text "$five" 4)" ]] || fail "Right made no partial wedge"
# Left arrow back to 5: line 4 as before.
send_keys "$window" Left
snapshot; back=$SHOT
[[ "$(line_text "$back" 1)" == "$(line_text "$five" 1)" ]] || fail "Left did not return to 5"

# S: the glow adds light; without it the picture is darker.
glowing=$("$PROBE" mean "$back")
send_keys "$window" s
snapshot; dark=$SHOT
send_keys "$window" s
snapshot; lit=$SHOT
darkMean=$("$PROBE" mean "$dark")
litMean=$("$PROBE" mean "$lit")
more_than "$(awk -v a="$glowing" -v b="$litMean" 'BEGIN { print (a < b ? a : b) * 0.92 }')" "$darkMean" ||
    fail "S did not switch the glow: mean $darkMean without, $glowing and $litMean with"

# Down: a quick change of the pattern; the program goes on drawing and saving.
send_keys "$window" Down
snapshot; after=$SHOT
[[ "$(line_text "$after" 1)" == "$(line_text "$back" 1)" ]] || fail "Down changed the count"

# Earlier snapshots are untouched; Escape ends the program with 0.
[[ "$("$PROBE" chunks "$first" | grep -c IEND)" == 1 ]] || fail "first snapshot changed"
send_keys "$window" Escape
wait_for_exit "$PROGRAM_PID" 20
code=$?
((code == 0)) || fail "Escape: exit code $code"
[[ $(ls snap_*.png | wc -l) == "$shots" ]] || fail "expected $shots snapshots: $(ls)"
echo "PASS (symmetry $symmetric against $asymmetric without mirrors; glow mean $litMean against $darkMean)"
