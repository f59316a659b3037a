# shellcheck shell=bash
# Helpers for the Wayland tests, on top of lib.sh: what a screenshot of one
# output says of the figure on it.

[[ -n ${WAYLAND_LIB_LOADED:-} ]] && return 0
WAYLAND_LIB_LOADED=1
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# Measures of one output's screenshot: "SIZE TURN ROLLED CENTRE SPREAD" -- its
# size, the difference between the picture and itself turned by 72 degrees
# (ten mirrored reflections repeat every 72 degrees) about the output's
# centre, the same about a point 60 pixels beside it, the mean of the middle
# fifth, and the spread of the whole. Needs PROBE.
measure_output() {
    local output=$1 shot="$WORK_DIR/$1.png"
    grim -o "$output" "$shot" 2>/dev/null || return 1
    convert "$shot" -roll +60+0 "PNG24:$WORK_DIR/rolled.png"
    convert "$shot" -gravity center -crop 20%x20%+0+0 +repage "PNG24:$WORK_DIR/centre.png"
    echo "$("$PROBE" size "$shot") $("$PROBE" turn "$shot" 72) $("$PROBE" turn "$WORK_DIR/rolled.png" 72)" \
        "$("$PROBE" mean "$WORK_DIR/centre.png") $("$PROBE" spread "$shot")"
}

# Whether MEASURES (of measure_output) show a whole figure of SIZE centred on
# the output: symmetric about its centre and far less so about a point
# beside it, its middle lit, not of one colour.
shows_centred_figure() {
    local size=$2 shotSize turn rolled centre spread
    read -r shotSize turn rolled centre spread <<<"$1"
    [[ "$shotSize" == "$size" ]] && more_than 3 "$turn" &&
        more_than "$rolled" "$(awk -v t="$turn" 'BEGIN { print 3 * t + 3 }')" &&
        more_than "$centre" 8 && more_than "$spread" 10
}
