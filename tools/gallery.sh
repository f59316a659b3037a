#!/usr/bin/env bash
# Draws the pictures of the README and docs/ with the program's own scene: the
# stills that glimmora-gallery renders headless on a fixed seed and clock, and
# the looping animation that ImageMagick makes from its frames.
#
# usage: tools/gallery.sh [--program PATH] [--out DIR]
#   --program  a built glimmora-gallery; without it the script builds
#              build/glimmora-gallery first (configuring build/ as Release
#              when it has not been configured)
#   --out      where the pictures go (default: docs/images)
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program=""
out="$repo/docs/images"
# GIF delays count hundredths of a second: 7, 7, 6, ... is 15 frames a second.
delays=(7 7 6)
size_limit=$((3 * 1024 * 1024))

usage() { sed -n '6,10s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"; }
fail() { echo "gallery.sh: $*" >&2; exit 1; }

while [ $# -gt 0 ]; do
    case "$1" in
    --program | --out)
        [ $# -ge 2 ] && [ -n "$2" ] || { usage >&2; fail "$1 needs a value"; }
        if [ "$1" = --program ]; then program=$2; else out=$2; fi
        shift 2
        ;;
    -h | --help)
        usage
        exit 0
        ;;
    *)
        usage >&2
        echo "gallery.sh: unknown argument: $1" >&2
        exit 2
        ;;
    esac
done

command -v convert >/dev/null || fail "ImageMagick's convert is missing (tools/install-deps.sh installs it)"
if [ -z "$program" ]; then
    if [ ! -f "$repo/build/CMakeCache.txt" ]; then
        cmake -S "$repo" -B "$repo/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    fi
    cmake --build "$repo/build" -j2 --target glimmora-gallery >/dev/null
    program="$repo/build/glimmora-gallery"
fi
[ -x "$program" ] || fail "no program at $program"

mkdir -p "$out"
frames=$(mktemp -d)
trap 'rm -rf "$frames"' EXIT
"$program" "$out" "$frames"

images=()
count=0
for frame in "$frames"/frame-*.png; do
    [ -f "$frame" ] || fail "the program wrote no animation frames"
    images+=(-delay "${delays[count % ${#delays[@]}]}" "$frame")
    count=$((count + 1))
done
# -loop 0 repeats for ever; the fuzz lets pixels that barely change stay
# transparent in the next frame, which keeps the file small.
animation="$out/animation.gif"
convert "${images[@]}" -loop 0 -fuzz 2% -layers Optimize "$animation"
bytes=$(stat -c %s "$animation")
[ "$bytes" -lt "$size_limit" ] || fail "$animation is $bytes bytes, over 3 MB"
echo "$animation 480x270 frames=$count bytes=$bytes"
