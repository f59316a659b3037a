#!/usr/bin/env bash
# tools/gallery.sh with a built glimmora-gallery, into a folder of its own:
# every picture well-formed and of its size, each key visible in its still,
# the animation looping with all its frames, a second run giving the same
# files, and bad arguments refused with a message.
#
# usage: test_gallery.sh GALLERY_PROGRAM REPOSITORY
set -euo pipefail

program=$(realpath "$1")
repo=$(realpath "$2")
source "$(dirname "$0")/../toolbox.sh"
begin_work_dir
work=$WORK_DIR

for tool in pngcheck convert identify compare python3; do
    command -v "$tool" >/dev/null || fail "$tool is missing (tools/install-deps.sh installs it)"
done

# The pictures of the README and docs/, and their sizes.
declare -A sizes=(
    [default.png]=1280x720 [statistics.png]=1280x720
    [glow-off.png]=480x270 [mirrors-off.png]=480x270
    [digit-1.png]=480x270 [digit-8.png]=480x270
    [reflections-6.png]=480x270 [reflections-24.png]=480x270 [reflections-7.5.png]=480x270
    [animation.gif]=480x270
)
animation_frames=60
# 15 frames a second, in the GIF's hundredths of a second.
animation_hundredths=400
size_limit=$((3 * 1024 * 1024))
# The overlay's text colour (0.5, 0.5, 0.75) and where its four lines lie in
# a 1280 x 720 window.
text_colour="rgb(128,128,191)"
text_area=320x140+80+90

bash "$repo/tools/gallery.sh" --program "$program" --out "$work/a" >"$work/log" 2>&1 ||
    { cat "$work/log" >&2; fail "tools/gallery.sh failed"; }

expected=$(printf '%s\n' "${!sizes[@]}" | sort)
written=$(ls "$work/a" | sort)
[[ "$written" == "$expected" ]] || fail "the gallery wrote"$'\n'"$written"$'\n'"instead of"$'\n'"$expected"
# The README and docs/ show the committed copies: the same set of names.
committed=$(ls "$repo/docs/images" | sort)
[[ "$committed" == "$expected" ]] || fail "docs/images holds"$'\n'"$committed"$'\n'"not"$'\n'"$expected"

# Well-formed 8-bit RGB PNGs of their stated sizes.
for name in "${!sizes[@]}"; do
    [[ $name == *.png ]] || continue
    report=$(pngcheck "$work/a/$name") || fail "pngcheck refuses $name: $report"
    [[ $report == *"(${sizes[$name]}, 24-bit RGB, non-interlaced"* ]] ||
        fail "$name is not ${sizes[$name]} 8-bit RGB: $report"
done

# Each key changes the picture: no two small stills are alike.
duplicates=$(cd "$work/a" && identify -format '%#\n' glow-off.png mirrors-off.png digit-1.png \
    digit-8.png reflections-6.png reflections-24.png reflections-7.5.png | sort | uniq -d)
[[ -z "$duplicates" ]] || fail "stills with the same pixels: the keys did not reach the scene"

# T: the overlay's text is in the statistics picture and not in the default.
text_pixels() {
    convert "$1" -crop "$text_area" +repage -fuzz 1% -fill black +opaque "$text_colour" \
        -fill white -opaque "$text_colour" -format '%[fx:round(mean*w*h)]' info:
}
shown=$(text_pixels "$work/a/statistics.png")
[[ "$shown" -ge 300 ]] || fail "statistics.png has $shown text pixels where the overlay goes"
unshown=$(text_pixels "$work/a/default.png")
[[ "$unshown" -le 20 ]] || fail "default.png has $unshown text pixels where the overlay goes"

# The animation: every frame 480 x 270, about 4 s at 15 frames a second,
# repeating for ever, each frame unlike the one before, under 3 MB.
animation="$work/a/animation.gif"
frames=$(identify -format '%W %H %T\n' "$animation") || fail "identify refuses animation.gif"
[[ "$(grep -c . <<<"$frames")" -eq "$animation_frames" ]] ||
    fail "animation.gif has $(grep -c . <<<"$frames") frames, not $animation_frames"
grep -qv '^480 270 ' <<<"$frames" && fail "animation.gif has frames other than 480 x 270"
hundredths=$(awk '{ total += $3 } END { print total }' <<<"$frames")
[[ "$hundredths" -eq "$animation_hundredths" ]] ||
    fail "animation.gif lasts $hundredths hundredths of a second, not $animation_hundredths"
# A loop count of 0 in the NETSCAPE2.0 block means for ever.
python3 -c 'import sys; sys.exit(b"NETSCAPE2.0\x03\x01\x00\x00" not in open(sys.argv[1], "rb").read())' \
    "$animation" || fail "animation.gif does not loop for ever"
still=$(convert "$animation" -coalesce -format '%#\n' info: | uniq -d)
[[ -z "$still" ]] || fail "animation.gif shows the same picture twice in a row"
bytes=$(stat -c %s "$animation")
[[ "$bytes" -lt "$size_limit" ]] || fail "animation.gif is $bytes bytes, over 3 MB"

# Fixed seed and clock: a second run writes the same files, byte for byte.
mkdir "$work/b"
"$program" "$work/b" >/dev/null || fail "second run failed"
for name in "${!sizes[@]}"; do
    [[ $name == *.png ]] || continue
    cmp -s "$work/a/$name" "$work/b/$name" ||
        fail "$name differs between two runs:" \
            "$(compare -metric AE "$work/a/$name" "$work/b/$name" null: 2>&1) pixels"
done

# Bad arguments: a clear message and a failing status, no picture.
set +e
"$program" >/dev/null 2>"$work/err"
status=$?
set -e
[[ "$status" -eq 2 ]] && grep -q '^usage: glimmora-gallery' "$work/err" ||
    fail "no arguments gave status $status: $(cat "$work/err")"
set +e
"$program" "$work/missing" >/dev/null 2>"$work/err"
status=$?
set -e
[[ "$status" -eq 1 ]] && grep -q "cannot write $work/missing/default.png" "$work/err" ||
    fail "a missing folder gave status $status: $(cat "$work/err")"
set +e
bash "$repo/tools/gallery.sh" --program "$program" --colour red >/dev/null 2>"$work/err"
status=$?
set -e
[[ "$status" -eq 2 ]] && grep -q 'unknown argument: --colour' "$work/err" ||
    fail "an unknown option gave status $status: $(cat "$work/err")"

echo "gallery: $(ls "$work/a" | grep -c .) pictures, animation $bytes bytes, two runs alike"
