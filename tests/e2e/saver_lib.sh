# shellcheck shell=bash
# Helpers for the screen-saver tests, on top of lib.sh.

[[ -n ${SAVER_LIB_LOADED:-} ]] && return 0
SAVER_LIB_LOADED=1
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# Waits up to 20 s for the program (PROGRAM_PID) to end and fails unless it
# ended with the EXPECTED code; WHAT names the case in the message.
expect_exit() {
    local expected=$1 what=$2 code
    wait_for_exit "$PROGRAM_PID" 20
    code=$?
    ((code == 124)) && fail "$what: the program did not end"
    ((code == expected)) || fail "$what: exit code $code, expected $expected"
}

# Makes a host window of WIDTHxHEIGHT as a screen-saver host does; sets
# HOST_ID and HOST_PID (the helper keeps the window until it is killed).
start_host_window() {
    local size=$1 kind=${2:-} deadline=$((SECONDS + 20)) id_file
    id_file=$(mktemp -p "$WORK_DIR" host-id.XXXXXX)
    "$X_HELPER" host "$size" $kind >"$id_file" 2>>"$WORK_DIR/host.log" &
    HOST_PID=$!
    track_pid "$HOST_PID"
    until [[ -s "$id_file" ]]; do
        kill -0 "$HOST_PID" 2>/dev/null || fail "the host window helper ended: $(cat "$WORK_DIR/host.log")"
        ((SECONDS < deadline)) || fail "no host window"
        sleep 0.05
    done
    HOST_ID=$(head -n1 "$id_file")
    [[ $HOST_ID == 0x* ]] || fail "the host window helper printed '$HOST_ID'"
}

# Screenshot of a window (or "root") into FILE.
window_shot() {
    [[ -n $1 ]] || fail "window_shot without a window"
    timeout 20 "$X_HELPER" shot "$1" "$2" 2>/dev/null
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

# --- The real screen-saver daemon. It refuses to run hacks as root, so it
# runs as the unprivileged user nobody with a private HOME in WORK_DIR, under
# the reaper (glimmora_x_helper reaper), which collects the hacks whose
# host process has already gone and writes their ends to REAP_LOG.
SAVER_USER=nobody
DAEMON_REAPER_PID=""

# Lets the saver's user into WORK_DIR (sanitizer reports are written there)
# and onto the display, and has the cleanup stop the daemon first.
saver_begin() {
    chmod 1777 "$WORK_DIR"
    SAVER_HOME="$WORK_DIR/saver-home"
    REAP_LOG="$WORK_DIR/reaped"
    DAEMON_LOG="$WORK_DIR/daemon.log"
    : >"$REAP_LOG"
    mkdir -p "$SAVER_HOME"
    chown "$SAVER_USER" "$SAVER_HOME"
    on_cleanup stop_daemon
}

as_saver_user() {
    runuser -u "$SAVER_USER" -- env HOME="$SAVER_HOME" DISPLAY="$DISPLAY" "$@"
}

# Installs the build of PROGRAM into WORK_DIR/prefix, readable by the saver's
# user, and sets HACK to the hack there.
install_build_hack() {
    local prefix="$WORK_DIR/prefix"
    cmake --install "$(dirname "$PROGRAM")" --prefix "$prefix" >"$WORK_DIR/install.log" ||
        fail "cmake --install failed: $(cat "$WORK_DIR/install.log")"
    chmod -R a+rX "$prefix"
    HACK="$prefix/libexec/xscreensaver/glimmora"
}

# Starts the daemon on the current display with a settings file that runs
# only the given hack command, with no lock, splash or fades; waits until it
# answers.
start_daemon() {
    local command=$1
    xhost "+SI:localuser:$SAVER_USER" >/dev/null || fail "xhost refused the saver's user"
    cat >"$SAVER_HOME/.xscreensaver" <<SETTINGS
mode: one
selected: 0
lock: False
splash: False
fade: False
unfade: False
timeout: 1:00:00
cycle: 0:00:00
programs: "Glimmora" $command \n
SETTINGS
    chown "$SAVER_USER" "$SAVER_HOME/.xscreensaver"
    # The daemon now and then ends silently while it starts (seen about once
    # in twenty starts on a loaded machine, before any hack runs): one more
    # start then, with the first one's log kept beside the second's.
    launch_daemon || {
        mv "$DAEMON_LOG" "$DAEMON_LOG.first"
        echo "the daemon ended while starting; starting it again" >&2
        launch_daemon
    } || fail "the daemon ended: $(cat "$DAEMON_LOG.first" "$DAEMON_LOG")"
}

# One start of the daemon; false when it ends before it answers.
launch_daemon() {
    local deadline=$((SECONDS + 20))
    "$X_HELPER" reaper "$REAP_LOG" runuser -u "$SAVER_USER" -- env HOME="$SAVER_HOME" \
        DISPLAY="$DISPLAY" xscreensaver --no-splash --verbose >"$DAEMON_LOG" 2>&1 &
    DAEMON_REAPER_PID=$!
    track_pid "$DAEMON_REAPER_PID"
    until as_saver_user xscreensaver-command -time >/dev/null 2>&1; do
        kill -0 "$DAEMON_REAPER_PID" 2>/dev/null || return 1
        ((SECONDS < deadline)) || fail "the daemon does not answer: $(cat "$DAEMON_LOG")"
        sleep 0.2
    done
}

# Asks the daemon to exit and waits for it (and the reaper) to end; a daemon
# that does not go is killed through its process tree, by PID.
stop_daemon() {
    [[ -n $DAEMON_REAPER_PID ]] || return 0
    as_saver_user xscreensaver-command -exit >/dev/null 2>&1
    if ! wait_for_exit "$DAEMON_REAPER_PID" 10 >/dev/null; then
        kill_tree "$DAEMON_REAPER_PID"
    fi
    DAEMON_REAPER_PID=""
}

# The running hack processes of the given path (as the daemon started them).
hack_pids() {
    pgrep -u "$SAVER_USER" -f "^$1( |$)"
}

# Activates the saver and waits up to 10 s for a new hack process other than
# OLD_PID; prints its PID.
activate_and_find_hack() {
    local hack=$1 old_pid=${2:-} deadline=$((SECONDS + 10)) pid
    as_saver_user xscreensaver-command -activate >/dev/null 2>&1 || return 1
    while ((SECONDS < deadline)); do
        for pid in $(hack_pids "$hack"); do
            [[ $pid != "$old_pid" ]] && { echo "$pid"; return 0; }
        done
        sleep 0.05
    done
    return 1
}

# Waits up to TIMEOUT seconds for PID to end; prints how long it took in ms.
wait_for_end_ms() {
    local pid=$1 timeout=$2 started deadline=$((SECONDS + $2))
    started=$(now_ms)
    until has_ended "$pid"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.02
    done
    echo $(($(now_ms) - started))
}

# How the hack ended, as the reaper saw it ("exit N" or "signal N"); waits
# up to 10 s for the entry.
hack_ending() {
    local pid=$1 deadline=$((SECONDS + 10)) line
    while ((SECONDS < deadline)); do
        line=$(grep "^$pid " "$REAP_LOG")
        [[ -n $line ]] && { echo "${line#* }"; return 0; }
        sleep 0.05
    done
    return 1
}

# The daemon's complaints about hacks that outlived its signal.
daemon_complaints() {
    grep -aiE 'did not die|still running|not responding|refusing to' "$DAEMON_LOG"
}

# Waits up to TIMEOUT seconds (10 by default) for the whole screen to show
# the kaleidoscope: lit, and matching itself turned by DEGREES; leaves the
# screenshot in FILE.
wait_for_screen_figure() {
    local degrees=$1 file=$2 deadline=$((SECONDS + ${3:-10}))
    until window_shot root "$file" && [[ $("$PROBE" size "$file" 2>/dev/null) == 1024x768 ]] &&
        more_than "$("$PROBE" mean "$file")" 5 && more_than 3 "$("$PROBE" turn "$file" "$degrees")"; do
        if ((SECONDS >= deadline)); then
            echo "screen: mean $("$PROBE" mean "$file" 2>&1)," \
                "mismatch $("$PROBE" turn "$file" "$degrees" 2>&1)" >&2
            return 1
        fi
        sleep 0.2
    done
}

# Waits up to TIMEOUT seconds for the hack to reach its frame loop: it is
# seen sleeping between two frames, or (looked at every second, as a slow
# frame leaves little sleep) the screen shows the kaleidoscope turned by
# DEGREES. Fails at once when the hack has ended.
wait_for_frame_loop() {
    local pid=$1 timeout=$2 degrees=$3 deadline=$((SECONDS + $2)) looked_at=$SECONDS
    until grep -q nanosleep "/proc/$pid/wchan" 2>/dev/null; do
        has_ended "$pid" && return 1
        ((SECONDS < deadline)) || return 1
        if ((SECONDS > looked_at)); then
            wait_for_screen_figure "$degrees" "$WORK_DIR/loop.png" 0 2>/dev/null && return 0
            looked_at=$SECONDS
        fi
        sleep 0.01
    done
}

# --- The desktops' own savers (MATE's and Xfce's), which find hacks by their
# themes. Each runs with a session bus of its own and a private HOME in
# WORK_DIR, where its settings are kept.

# Starts a session bus, with HOME and the XDG folders in WORK_DIR; exports
# DBUS_SESSION_BUS_ADDRESS.
start_session_bus() {
    local address_file="$WORK_DIR/bus-address" deadline=$((SECONDS + 20)) pid
    export HOME="$WORK_DIR/home"
    export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
    export XDG_CACHE_HOME="$HOME/.cache" XDG_RUNTIME_DIR="$WORK_DIR/runtime"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
    install -d -m700 "$XDG_RUNTIME_DIR"
    : >"$address_file"
    dbus-daemon --session --nofork --nopidfile --address="unix:path=$WORK_DIR/session-bus" \
        --print-address=3 3>"$address_file" 2>"$WORK_DIR/bus.log" &
    pid=$!
    track_pid "$pid"
    until [[ -s $address_file ]]; do
        kill -0 "$pid" 2>/dev/null || fail "the session bus did not start: $(cat "$WORK_DIR/bus.log")"
        ((SECONDS < deadline)) || fail "the session bus gave no address"
        sleep 0.05
    done
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$address_file")
    export DBUS_SESSION_BUS_ADDRESS
}

# The running processes of the hack at the path given, whoever runs them.
hack_processes() {
    pgrep -f "^$1( |$)"
}

# The window a process was given in XSCREENSAVER_WINDOW, or nothing.
saver_window_of() {
    tr '\0' '\n' <"/proc/$1/environ" 2>/dev/null | sed -n 's/^XSCREENSAVER_WINDOW=//p'
}

# Waits up to TIMEOUT seconds for a process of the hack, other than those
# whose PIDs follow, that was given a window in XSCREENSAVER_WINDOW; prints
# "PID WINDOW".
wait_for_hack_with_window() {
    local hack=$1 timeout=$2 deadline=$((SECONDS + $2)) pid window
    shift 2
    while ((SECONDS < deadline)); do
        for pid in $(hack_processes "$hack"); do
            [[ " $* " == *" $pid "* ]] && continue
            window=$(saver_window_of "$pid")
            [[ -n $window ]] && { echo "$pid $window"; return 0; }
        done
        sleep 0.05
    done
    return 1
}

# The screenshot of the whole screen shows the whole figure at its centre:
# every quarter about the centre lit, and the picture matching itself turned
# by DEGREES about the centre. Waits up to TIMEOUT seconds; leaves the
# screenshot in FILE.
wait_for_centred_screen_figure() {
    local degrees=$1 file=$2 timeout=$3 quarters
    wait_for_screen_figure "$degrees" "$file" "$timeout" || return 1
    quarters=$("$PROBE" quadrants "$file")
    awk '{ for (i = 1; i <= 4; i++) if ($i <= 4) exit 1 }' <<<"$quarters" || {
        echo "screen: quarters $quarters" >&2
        return 1
    }
}
