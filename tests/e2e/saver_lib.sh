# Helpers for the screen-saver tests, on top of lib.sh. Source after it.

# Milliseconds on a monotonic-enough clock, for "within N seconds" checks.
now_ms() {
    echo $(($(date +%s%N) / 1000000))
}

# Makes a host window of WIDTHxHEIGHT as a screen-saver host does; sets
# HOST_ID and HOST_PID (the helper keeps the window until it is killed).
start_host_window() {
    local size=$1 kind=${2:-} deadline=$((SECONDS + 20)) idFile
    idFile=$(mktemp -p "$E2E_DIR" host-id.XXXXXX)
    "$X_HELPER" host "$size" $kind >"$idFile" 2>>"$E2E_DIR/host.log" &
    HOST_PID=$!
    track_pid "$HOST_PID"
    until [[ -s "$idFile" ]]; do
        kill -0 "$HOST_PID" 2>/dev/null || fail "the host window helper ended: $(cat "$E2E_DIR/host.log")"
        ((SECONDS < deadline)) || fail "no host window"
        sleep 0.05
    done
    HOST_ID=$(head -n1 "$idFile")
    [[ $HOST_ID == 0x* ]] || fail "the host window helper printed '$HOST_ID'"
}

# Screenshot of a window (or "root") into FILE. (Without a window import
# would wait for a click.)
window_shot() {
    [[ -n $1 ]] || fail "window_shot without a window"
    timeout 20 import -window "$1" "png:$2" 2>/dev/null
}

# Waits up to 20 s for the window's screenshot to be WIDTHxHEIGHT with every
# quarter about the centre lit (the figure fills the window and sits at its
# centre) and matching itself turned by DEGREES (a frame drawn for the
# window's old size does neither); without DEGREES, for anything drawn in it
# at that size. Leaves the screenshot in FILE.
wait_for_filled_shot() {
    local id=$1 size=$2 file=$3 degrees=${4:-} deadline=$((SECONDS + 20)) quarters=none
    local mismatch=none
    while ((SECONDS < deadline)); do
        if window_shot "$id" "$file" && [[ $("$PROBE" size "$file" 2>/dev/null) == "$size" ]]; then
            quarters=$("$PROBE" quadrants "$file")
            if [[ -z $degrees ]]; then
                awk '{ for (i = 1; i <= 4; i++) if ($i > 4) exit 0; exit 1 }' <<<"$quarters" &&
                    return 0
            elif awk '{ for (i = 1; i <= 4; i++) if ($i <= 4) exit 1 }' <<<"$quarters"; then
                mismatch=$("$PROBE" turn "$file" "$degrees")
                more_than 3 "$mismatch" && return 0
            fi
        fi
        sleep 0.2
    done
    echo "last picture: size $("$PROBE" size "$file" 2>/dev/null), quarters $quarters," \
        "mismatch turned by ${degrees:-nothing}: $mismatch" >&2
    return 1
}

more_than() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

# The picture turned by DEGREES about its centre matches itself.
expect_symmetric() {
    local file=$1 degrees=$2 what=$3 mismatch
    mismatch=$("$PROBE" turn "$file" "$degrees")
    more_than 3 "$mismatch" || fail "$what: not symmetric by $degrees degrees (mismatch $mismatch)"
    echo "$what: mismatch $mismatch turned by $degrees degrees"
}

expect_asymmetric() {
    local file=$1 degrees=$2 what=$3 mismatch
    mismatch=$("$PROBE" turn "$file" "$degrees")
    more_than "$mismatch" 8 || fail "$what: still symmetric by $degrees degrees (mismatch $mismatch)"
    echo "$what: mismatch $mismatch turned by $degrees degrees"
}
