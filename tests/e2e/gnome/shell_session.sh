# shellcheck shell=bash
# Headless GNOME Shell for the extension's tests, on top of tests/e2e/lib.sh:
# a fresh HOME (the shell keeps extension state in dconf), a private session
# bus and system bus (without a system bus the shell stops in its login
# manager), a stand-in display manager on it, two virtual monitors, and the
# test-only extension that lets screenshots and Eval through.

GNOME_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
REPO_DIR="$(cd "$GNOME_DIR/../../.." && pwd)"
GLIMMORA_UUID=glimmora@glimmora.invalid
UNSAFE_UUID=unsafe@glimmora.invalid
SHELL_PID=""

# The session's environment, set before any bus starts so that services the
# bus starts (dconf) write under the test's HOME and nowhere else.
prepare_gnome_home() {
    export HOME="$WORK_DIR/home"
    export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
    export XDG_CACHE_HOME="$HOME/.cache" XDG_RUNTIME_DIR="$WORK_DIR/runtime"
    mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    EXTENSIONS_DIR="$XDG_DATA_HOME/gnome-shell/extensions"
    mkdir -p "$EXTENSIONS_DIR"
    # The extension's build for this shell: imports up to 44, ES modules
    # from 45 on; the test's own extension likewise.
    SHELL_MAJOR=$(gnome-shell --version | sed -n 's/^GNOME Shell \([0-9]*\).*/\1/p')
    [[ -n $SHELL_MAJOR ]] || fail "gnome-shell --version: '$(gnome-shell --version 2>&1)'"
    local build=shell-43 unsafe="$GNOME_DIR/$UNSAFE_UUID"
    if ((SHELL_MAJOR >= 45)); then
        build=shell-45
        unsafe="$GNOME_DIR/shell-45/$UNSAFE_UUID"
    fi
    "$REPO_DIR/tools/gnome-shell-extension.sh" "$WORK_DIR/extension" >/dev/null ||
        fail "the extension's builds could not be made"
    cp -r "$WORK_DIR/extension/$build/$GLIMMORA_UUID" "$unsafe" "$EXTENSIONS_DIR/"
    glib-compile-schemas --strict "$EXTENSIONS_DIR/$GLIMMORA_UUID/schemas" ||
        fail "the extension's schema does not compile"
    unset WAYLAND_DISPLAY DISPLAY
}

# A bus of its own; prints its address. Tracked for the cleanup.
start_bus() {
    local config=$1 address_file="$WORK_DIR/bus.$RANDOM"
    dbus-daemon "$config" --nofork --nopidfile --print-address=3 3>"$address_file" \
        >/dev/null 2>&1 &
    track_pid $!
    wait_for 10 test -s "$address_file" || fail "dbus-daemon $config did not start"
    head -n1 "$address_file"
}

# settings SCHEMA KEY VALUE, for the extension's schema too.
settings() {
    gsettings --schemadir "$EXTENSIONS_DIR/$GLIMMORA_UUID/schemas" set "$@" ||
        fail "gsettings set $*"
}

# The shell's answer to JavaScript CODE (its value as JSON, decoded);
# returns 1 when the shell refuses or the code throws.
shell_eval() {
    local answer
    answer=$(gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.gnome.Shell.Eval "$1" 2>&1) || return 1
    python3 -c '
import ast, json, sys
text = sys.stdin.read().strip()
if not text.startswith("(true, "):
    sys.exit(1)
value = ast.literal_eval("(True, " + text[len("(true, "):])[1]
decoded = json.loads(value) if value else ""
print(decoded if isinstance(decoded, str) else json.dumps(decoded))' <<<"$answer"
}

# A screenshot of the whole stage into FILE.
screenshot() {
    gdbus call --session --dest org.gnome.Shell.Screenshot --object-path /org/gnome/Shell/Screenshot \
        --method org.gnome.Shell.Screenshot.Screenshot false false "$1" >/dev/null 2>&1 &&
        [[ -s $1 ]]
}

# Starts gnome-shell on two virtual monitors (1024x768 and 800x600) with the
# unsafe extension on and a stand-in display manager (for the lock screen), and waits until it answers Eval. Its output goes to
# WORK_DIR/shell.log.
start_gnome_shell() {
    prepare_gnome_home
    DBUS_SYSTEM_BUS_ADDRESS=$(start_bus --session)
    DBUS_SESSION_BUS_ADDRESS=$(start_bus --session)
    export DBUS_SYSTEM_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS
    # The shell decides at its start whether it can lock the screen.
    gjs "$GNOME_DIR/display_manager.js" >"$WORK_DIR/display_manager.log" 2>&1 &
    track_pid $!
    wait_for 10 grep -qs '^ready$' "$WORK_DIR/display_manager.log" ||
        fail "the stand-in display manager did not start: $(cat "$WORK_DIR/display_manager.log")"
    gsettings set org.gnome.shell enabled-extensions "['$UNSAFE_UUID']"
    gsettings set org.gnome.shell welcome-dialog-last-shown-version '999'
    gsettings set org.gnome.desktop.notifications show-banners false
    gsettings set org.gnome.desktop.session idle-delay 0
    local started=$EPOCHREALTIME
    # The extensions' debug lines (console.debug, in the shell's log domain)
    # go to the log too.
    G_MESSAGES_DEBUG='GNOME Shell' gnome-shell --headless --wayland --no-x11 --virtual-monitor 1024x768 \
        --virtual-monitor 800x600 >"$WORK_DIR/shell.log" 2>&1 &
    SHELL_PID=$!
    track_pid "$SHELL_PID"
    local deadline=$((SECONDS + 60))
    until [[ $(shell_eval 'global.context.unsafe_mode' 2>/dev/null) == true ]]; do
        kill -0 "$SHELL_PID" 2>/dev/null || fail "gnome-shell ended: $(tail -n5 "$WORK_DIR/shell.log")"
        ((SECONDS < deadline)) || fail "gnome-shell does not answer"
        sleep 0.1
    done
    # Its start-up animation ends by showing the other monitors' backgrounds,
    # hidden until then; an overview hidden before it has ended (as the tests
    # hide it) can keep it from ever ending on shell 48.
    until [[ $(shell_eval '!Main.layoutManager._startingUp' 2>/dev/null) == true ]]; do
        ((SECONDS < deadline)) || fail "gnome-shell's start-up animation did not end"
        sleep 0.1
    done
    export WAYLAND_DISPLAY=wayland-0
    echo "gnome-shell ready in $(awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }') s"
}

# "MONITOR PID" for each figure process the shell runs.
figure_processes() {
    local child monitor
    for child in $(pgrep -P "$SHELL_PID"); do
        monitor=$({ tr '\0' ' ' <"/proc/$child/cmdline"; } 2>/dev/null |
            sed -n 's/.*--shell-figure \([0-9]*\).*/\1/p')
        [[ -n $monitor ]] && echo "$monitor $child"
    done
}

# Every figure process started in this session, the shell's child or not
# (any longer): "PID ARGS". Known by the session's runtime folder in its
# environment, since other sessions may run figures on the same machine.
any_figure_process() {
    local pid
    for pid in $(pgrep -f -- '--shell-figure [0-9]'); do
        { tr '\0' '\n' <"/proc/$pid/environ" | grep -qxF "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" &&
            echo "$pid $(tr '\0' ' ' <"/proc/$pid/cmdline")"; } 2>/dev/null
    done
}
