#!/usr/bin/env bash
# The GNOME Shell extension on one headless gnome-shell with two virtual
# monitors (1024x768 and 800x600 beside it):
#   - enabled: one figure process per monitor; Escape typed at the shell for
#     the first 1.5 s ends neither, and neither window keeps the keyboard past
#     the shell's turn that gave it; each monitor's screenshot shows a whole
#     figure centred on it (turned by 72 degrees about the monitor's centre it
#     matches, far less so about a point beside it), under the top bar and
#     below a normal window opened on top;
#   - the figures' windows are in neither the overview's window previews,
#     the Alt+Tab list nor the running apps;
#   - the saver: with an idle delay of 1 s the figure covers every monitor
#     (the top bar and the normal window too); one pointer motion, or one
#     key, through the shell's own input path ends it within 0.5 s by one of
#     the saver's input handlers (its debug line says which), the key never
#     reaches the focused window below, and the saver comes back at the next
#     idle;
#   - locked (a stand-in display manager makes the shell offer a lock
#     screen): each of the lock screen's backgrounds holds its monitor's
#     figure, the unblurred lock screen shows it whole on monitor 1, and
#     after unlocking the desktop shows it again;
#   - monitor 1 switched off and on again: its figure ends within 2 s, a new
#     one starts within 2 s (both bounds grow on a loaded machine) and is
#     shown without taking the keyboard from the focused window, monitor 0's
#     keeps running;
#   - a full-screen window over a monitor stops its figure (SIGSTOP, no CPU
#     time in 2 s) and not the other's; it runs again once the window goes;
#   - disabling the extension (the saver still up) leaves no figure process and no clone in the
#     backgrounds; killing the shell leaves no figure process, a stopped one
#     included (each says so in one line and exits 1).
set -u
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/gnome/shell_session.sh"
e2e_setup "$@"
command -v gnome-shell >/dev/null || { echo "SKIP: gnome-shell is not installed"; exit 77; }
probe=$PROBE
FIGURES="global.display.list_all_windows().filter(w => (w.get_title() || '').startsWith('Glimmora figure, monitor'))"

# Measures of one monitor's part of the screenshot SHOT, cut by the
# ImageMagick geometry CROP: "TURN ROLLED CENTRE SPREAD" (see wait_for_figure).
measure_crop() {
    local shot=$1 crop=$2 part="$WORK_DIR/part.png"
    convert "$shot" -crop "$crop" +repage "PNG24:$part"
    convert "$part" -roll +60+0 "PNG24:$WORK_DIR/rolled.png"
    convert "$part" -gravity center -crop 20%x20%+0+0 +repage "PNG24:$WORK_DIR/centre.png"
    echo "$("$probe" turn "$part" 72) $("$probe" turn "$WORK_DIR/rolled.png" 72)" \
        "$("$probe" mean "$WORK_DIR/centre.png") $("$probe" spread "$part")"
}

# The crop shows a whole figure centred on it: symmetric about its centre at
# 72 degrees, far less so about a point 60 pixels beside it, its middle lit,
# not of one colour.
is_centred_figure() {
    local turn rolled centre spread
    read -r turn rolled centre spread <<<"$(measure_crop "$1" "$2")"
    LAST_MEASURES="turn $turn, beside $rolled, centre $centre, spread $spread"
    more_than 3 "$turn" && more_than "$rolled" "$(awk -v t="$turn" 'BEGIN { print 3 * t + 3 }')" &&
        more_than "$centre" 8 && more_than "$spread" 10
}

# The extension's backgrounds, for a failure's message: each one's monitor,
# whether it is on the stage and visible, and what its clone shows.
describe_backgrounds() {
    shell_eval "(() => { const g = Main.extensionManager.lookup('$GLIMMORA_UUID').stateObj._glimmora;
        return [...g._backgrounds].map(([actor, clone]) => 'monitor ' + actor.monitor +
            (actor.get_stage() ? ' staged' : ' unstaged') + (actor.visible ? ' visible' : ' hidden') +
            ' clone: ' + (clone ? (clone.source ? clone.source.get_meta_window().get_title() + ' ' +
                clone.source.width + 'x' + clone.source.height : 'no source') : 'none')).join('; '); })()"
}

# Waits up to TIMEOUT seconds until a screenshot shows, in each CROP given, a
# whole figure centred on it; the screenshot is left in FILE.
wait_for_figures_shown() {
    local file=$1 timeout=$2 crop ok
    shift 2
    local deadline=$((SECONDS + timeout))
    while :; do
        ok=1
        screenshot "$file" || ok=0
        for crop in "$@"; do
            ((ok)) && is_centred_figure "$file" "$crop" || { ok=0; break; }
        done
        ((ok)) && return 0
        ((SECONDS < deadline)) ||
            fail "no centred figure in $crop after $timeout s ($LAST_MEASURES); the backgrounds: $(describe_backgrounds)"
        sleep 0.3
    done
}

# The mean red, green and blue (0 to 255) of the crop of SHOT.
mean_colour() {
    convert "$1" -crop "$2" +repage -format '%[fx:int(255*mean.r)] %[fx:int(255*mean.g)] %[fx:int(255*mean.b)]' info:
}

# The extension's saver, as the extension holds it: shown and on the stage.
saver_shown() {
    [[ $(shell_eval "(() => { const saver = Main.extensionManager.lookup('$GLIMMORA_UUID').stateObj._glimmora._saver;
        return !!saver && !saver.ending && saver.actor.visible && saver.actor.opacity === 255 && !!saver.actor.get_stage(); })()") == true ]]
}

start_gnome_shell
shell_eval 'Main.overview.hide(); true' >/dev/null

# Monitor 0 is 1024x768 at 0,0 with the top bar; monitor 1 800x600 at 1024,0.
# On monitor 0 the measured square keeps clear of the top bar.
monitor0_clear=688x688+168+40
monitor0=1024x768+0+0
monitor1=800x600+1024+0

# --- Enabled: a figure per monitor, and no key ends one --------------------
settings org.gnome.shell.extensions.glimmora program "$PROGRAM"
# Escape every 50 ms for 1.5 s from the moment the first figure's window
# appears: it is shown (and may be focused) before the shell minimises it.
shell_eval "(() => {
const {Clutter, GLib} = imports.gi;
const seat = Clutter.get_default_backend().get_default_seat();
const keyboard = seat.create_virtual_device(Clutter.InputDeviceType.KEYBOARD_DEVICE);
globalThis.glimmoraFocused = new Set();
globalThis.glimmoraEscapes = 0;
globalThis.glimmoraEnabledAt = GLib.get_monotonic_time();
// A figure's window that still has the keyboard once the shell's turn that
// gave it is over: keys typed then would be lost to it.
globalThis.glimmoraKeptFocus = [];
global.display.connect('notify::focus-window', display => {
    const window = display.focus_window;
    if (!window || !window.get_title().startsWith('Glimmora figure')) return;
    GLib.idle_add(GLib.PRIORITY_HIGH, () => {
        if (display.focus_window === window) globalThis.glimmoraKeptFocus.push(window.get_title());
        return GLib.SOURCE_REMOVE;
    });
});
const handler = global.display.connect('window-created', () => {
    global.display.disconnect(handler);
    globalThis.glimmoraFirstWindowAt = GLib.get_monotonic_time();
    let count = 0;
    GLib.timeout_add(0, 50, () => {
        const now = GLib.get_monotonic_time();
        keyboard.notify_keyval(now, Clutter.KEY_Escape, Clutter.KeyState.PRESSED);
        keyboard.notify_keyval(now + 1, Clutter.KEY_Escape, Clutter.KeyState.RELEASED);
        globalThis.glimmoraEscapes++;
        const focused = global.display.focus_window;
        if (focused) globalThis.glimmoraFocused.add(focused.get_title());
        return ++count < 30;
    });
});
return true; })()" >/dev/null || fail "cannot type Escape through Eval"
gsettings set org.gnome.shell enabled-extensions "['$UNSAFE_UUID', '$GLIMMORA_UUID']"
started=$EPOCHREALTIME
wait_for 20 eval '(($(figure_processes | wc -l) == 2))' || fail "$(figure_processes | wc -l) figure processes, not 2"
mapfile -t first_figures < <(figure_processes)
echo "figure processes: ${first_figures[*]}"
wait_for 20 eval "[[ \$(shell_eval 'globalThis.glimmoraEscapes') == 30 ]]" || fail "the Escapes were not typed"
focused=$(shell_eval '[...globalThis.glimmoraFocused].join(" | ")')
echo "30 Escapes typed from the first figure's window on; focused meanwhile: '$focused'"
[[ $focused != *"Glimmora figure"* ]] || fail "a figure's window kept the keyboard: '$focused'"
kept_focus() {
    local kept
    kept=$(shell_eval 'globalThis.glimmoraKeptFocus.join(" | ")')
    [[ -z $kept ]] || fail "$1: a figure's window kept the keyboard: '$kept'"
}
kept_focus "at the start"
for line in "${first_figures[@]}"; do
    kill -0 "${line#* }" 2>/dev/null || fail "figure ${line% *} ended after Escape: $(tail -n5 "$WORK_DIR/shell.log")"
done

wait_for 20 eval "[[ \$(shell_eval \"$FIGURES.filter(w => w.minimized).length\") == 2 ]]" ||
    fail "the figures' windows were not minimised: $(shell_eval "$FIGURES.map(w => { const r = w.get_frame_rect(); return w.get_title() + ' ' + w.minimized + ' on ' + w.get_monitor() + ' at ' + [r.x, r.y, r.width, r.height]; }).join()")"
shown=$(elapsed_since "$started")
echo "figures placed and minimised ${shown} s after enabling (the first window came $(shell_eval '((globalThis.glimmoraFirstWindowAt - globalThis.glimmoraEnabledAt) / 1e6).toFixed(1)') s after the Escapes were set up)"
sizes=$(shell_eval "$FIGURES.map(w => { const r = w.get_frame_rect(); return w.get_title().slice(-1) + ':' + w.get_monitor() + ',' + r.width + 'x' + r.height; }).sort().join(' ')")
[[ $sizes == "0:0,1024x768 1:1,800x600" ]] || fail "the figures' windows: $sizes"
wait_for_figures_shown "$WORK_DIR/desktop.png" 20 "$monitor0_clear" "$monitor1"
echo "desktop: monitor 0 ($(measure_crop "$WORK_DIR/desktop.png" "$monitor0_clear")), monitor 1 ($(measure_crop "$WORK_DIR/desktop.png" "$monitor1"))"
# The top bar stays above the figure.
read -r red green blue <<<"$(mean_colour "$WORK_DIR/desktop.png" 1024x20+0+2)"
((red < 40 && green < 40 && blue < 40)) || fail "the top bar is not over the figure: mean $red $green $blue"

# Two figures started in the same second have patterns of their own.
convert "$WORK_DIR/desktop.png" -crop 600x600+212+84 +repage "PNG24:$WORK_DIR/a.png"
convert "$WORK_DIR/desktop.png" -crop 600x600+1124+0 +repage "PNG24:$WORK_DIR/b.png"
difference=$("$probe" diff "$WORK_DIR/a.png" "$WORK_DIR/b.png")
echo "monitors' centres differ by $difference"
more_than "$difference" 5 || fail "both monitors show the same pattern (difference $difference)"

# --- A normal window on top -------------------------------------------------
GDK_BACKEND=wayland gjs "$GNOME_DIR/normal_window.js" 'normal window' >"$WORK_DIR/keys.log" 2>"$WORK_DIR/window.err" &
window_pid=$!
track_pid "$window_pid"
NORMAL="global.display.list_all_windows().find(w => w.get_title() === 'normal window')"
wait_for 20 eval "[[ \$(shell_eval \"!!$NORMAL && $NORMAL.get_compositor_private().visible && $NORMAL.has_focus()\") == true ]]" ||
    fail "the normal window did not come up: $(cat "$WORK_DIR/window.err")"
rect=$(shell_eval "(() => { const r = $NORMAL.get_frame_rect(); return r.width + 'x' + r.height + '+' + r.x + '+' + r.y; })()")
echo "normal window at $rect"
sleep 0.5
screenshot "$WORK_DIR/window.png" || fail "no screenshot"
inner=$(awk -F'[x+]' '{ printf "%dx%d+%d+%d", $1 - 20, $2 - 20, $3 + 10, $4 + 10 }' <<<"$rect")
read -r red green blue <<<"$(mean_colour "$WORK_DIR/window.png" "$inner")"
((red < 10 && green < 10 && blue > 245)) || fail "the normal window is not above the figure: mean $red $green $blue in $inner"
# A figure's middle is dark now and then: a few screenshots, not one.
is_centred_figure "$WORK_DIR/window.png" "$monitor1" || wait_for_figures_shown "$WORK_DIR/window1.png" 10 "$monitor1"
# Beside the window, monitor 0 still shows the figure (not the plain background).
beside=$(awk -F'[x+]' '{ left = $3; right = 1024 - $3 - $1
    if (right > left) printf "%dx688+%d+40", right - 20, $3 + $1 + 10; else printf "%dx688+10+40", left - 20 }' <<<"$rect")
convert "$WORK_DIR/window.png" -crop "$beside" +repage "PNG24:$WORK_DIR/beside.png"
more_than "$("$probe" spread "$WORK_DIR/beside.png")" 10 ||
    fail "monitor 0 beside the window ($beside) shows no figure: spread $("$probe" spread "$WORK_DIR/beside.png")"

# --- The shell's lists --------------------------------------------------------
# The windows the Alt+Tab switcher lists, as its module finds them: up to
# shell 44 its exported getWindows; from 45 on the module is an ES module,
# loaded first, whose window switcher holds the same function unexported.
altTabWindows='imports.ui.altTab.getWindows(null)'
if ((SHELL_MAJOR >= 45)); then
    shell_eval "import('resource:///org/gnome/shell/ui/altTab.js').then(module => {
        globalThis.glimmoraAltTab = module; }); true" >/dev/null || fail "cannot load the Alt+Tab module"
    wait_for 10 eval "[[ \$(shell_eval '!!globalThis.glimmoraAltTab') == true ]]" ||
        fail "the Alt+Tab module did not load"
    altTabWindows="globalThis.glimmoraAltTab.WindowSwitcherPopup.prototype._getWindowList.call(
        {_settings: new imports.gi.Gio.Settings({schema_id: 'org.gnome.shell.window-switcher'})})"
fi
lists=$(shell_eval "(() => {
    const Meta = imports.gi.Meta, Shell = imports.gi.Shell;
    const titles = ws => ws.map(w => w.get_title());
    const altTab = titles($altTabWindows);
    const running = Shell.AppSystem.get_default().get_running()
        .map(app => app.get_id() + '=' + titles(app.get_windows()).join('+'));
    return JSON.stringify({altTab, running, skip: $FIGURES.map(w => w.skip_taskbar)});
})()")
[[ -n $lists ]] || fail "the shell's lists could not be read"
echo "lists: $lists"
[[ $lists == *'normal window'* ]] || fail "the normal window is missing from the lists, which then prove nothing: $lists"
[[ $lists != *'Glimmora figure'* ]] || fail "a figure's window is listed: $lists"
shell_eval 'Main.overview.show(); true' >/dev/null
wait_for 10 eval "[[ \$(shell_eval 'Main.overview.visible && !Main.overview.animationInProgress') == true ]]" ||
    fail "the overview did not open"
sleep 0.5
previews=$(shell_eval "(() => {
    const found = [];
    const walk = actor => {
        if (actor.metaWindow && actor.constructor.name === 'WindowPreview') found.push(actor.metaWindow.get_title());
        for (const child of actor.get_children()) walk(child);
    };
    walk(global.stage);
    return found.join(' | ');
})()")
echo "overview's window previews: $previews"
screenshot "$WORK_DIR/overview.png" || fail "no screenshot of the overview"
shell_eval 'Main.overview.hide(); true' >/dev/null
[[ $previews == *'normal window'* ]] || fail "the overview shows no preview of the normal window: '$previews'"
[[ $previews != *'Glimmora figure'* ]] || fail "the overview shows a figure's window: '$previews'"
wait_for 10 eval "[[ \$(shell_eval 'Main.overview.visible') == false ]]" || fail "the overview did not close"

# --- The saver ----------------------------------------------------------------
# Input comes through virtual devices of the shell's seat, the path of a real
# mouse and keyboard: the events go through mutter and the stage as theirs do.
shell_eval "(() => {
const {Clutter} = imports.gi;
const seat = Clutter.get_default_backend().get_default_seat();
globalThis.glimmoraPointer = seat.create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE);
globalThis.glimmoraKeyboard = seat.create_virtual_device(Clutter.InputDeviceType.KEYBOARD_DEVICE);
return true; })()" >/dev/null || fail "cannot make the virtual pointer and keyboard"

# Sends one input (INPUT: JavaScript using the virtual devices and the time
# NOW) and prints how many milliseconds later the saver was hidden, measured
# in the shell; -1 when it was not within 3 s.
end_saver_by() {
    shell_eval "(() => {
    const {Clutter, GLib} = imports.gi;
    const glimmora = Main.extensionManager.lookup('$GLIMMORA_UUID').stateObj._glimmora;
    const now = GLib.get_monotonic_time();
    globalThis.glimmoraSaverEnd = null;
    GLib.timeout_add(GLib.PRIORITY_HIGH, 5, () => {
        const saver = glimmora._saver, elapsed = GLib.get_monotonic_time() - now;
        if (saver && !saver.ending && saver.actor.opacity === 255 && elapsed < 3e6) return GLib.SOURCE_CONTINUE;
        globalThis.glimmoraSaverEnd = saver && !saver.ending ? -1 : Math.round(elapsed / 1000);
        return GLib.SOURCE_REMOVE;
    });
    $1;
    return true; })()" >/dev/null || fail "cannot send input to the saver"
    wait_for 5 eval "[[ \$(shell_eval 'globalThis.glimmoraSaverEnd') =~ ^-?[0-9]+$ ]]" || fail "no answer from the saver's watch"
    shell_eval 'globalThis.glimmoraSaverEnd'
}

# The saver's ends in the log: its debug line names the input handler.
saver_end_lines() {
    grep -c "Glimmora: the saver ended: " "$WORK_DIR/shell.log"
}

# Ends the saver with INPUT (named REASON in the messages); it must be hidden
# within 0.5 s by one of its input handlers: the idle monitor's watch, or its
# actor's own handler naming REASON.
check_saver_end() {
    local input=$1 reason=$2 before took handler
    before=$(saver_end_lines)
    took=$(end_saver_by "$input")
    ((took >= 0 && took <= 500)) || fail "the saver did not end within 0.5 s of $reason (${took} ms): $(shell_eval "JSON.stringify({
        idleMs: global.backend.get_core_idle_monitor().get_idletime(), pointer: global.get_pointer().slice(0, 2),
        grab: global.stage.get_grab_actor() && global.stage.get_grab_actor().name,
        keyFocus: global.stage.key_focus && global.stage.key_focus.name})"); $(grep 'the saver ended' "$WORK_DIR/shell.log" | tail -n2)"
    wait_for 2 eval '(($(saver_end_lines) == before + 1))' ||
        fail "the saver logged no end after $reason: $(grep 'the saver ended' "$WORK_DIR/shell.log" | tail -n3)"
    handler=$(grep -o 'Glimmora: the saver ended: .*' "$WORK_DIR/shell.log" | tail -n1)
    handler=${handler#Glimmora: the saver ended: }
    [[ $handler == 'input seen by the idle monitor' || $handler == "$reason" ]] ||
        fail "the saver was ended by '$handler', not by its input handlers after $reason"
    echo "saver ended ${took} ms after $reason, by its handler of '$handler'"
}

gsettings set org.gnome.desktop.session idle-delay 1
wait_for 15 saver_shown || fail "no saver after an idle delay of 1 s"
sleep 0.5
wait_for_figures_shown "$WORK_DIR/saver.png" 10 "$monitor0" "$monitor1"
echo "saver: monitor 0 ($(measure_crop "$WORK_DIR/saver.png" "$monitor0")), monitor 1 ($(measure_crop "$WORK_DIR/saver.png" "$monitor1"))"
check_saver_end 'glimmoraPointer.notify_relative_motion(now, 40, 30)' 'the pointer moved'
wait_for 10 saver_shown || fail "the saver did not come back at the next idle after the pointer ended it"
# The key that ends the saver goes no further: the window below, focused,
# would print it.
[[ $(shell_eval "$NORMAL.has_focus()") == true ]] || fail "the normal window lost the focus under the saver"
check_saver_end 'glimmoraKeyboard.notify_keyval(now, Clutter.KEY_a, Clutter.KeyState.PRESSED);
    glimmoraKeyboard.notify_keyval(now + 1, Clutter.KEY_a, Clutter.KeyState.RELEASED)' 'a key'
wait_for 10 saver_shown || fail "the saver did not come back at the next idle after a key ended it"
gsettings set org.gnome.desktop.session idle-delay 0
check_saver_end 'glimmoraPointer.notify_relative_motion(now, -40, -30)' 'the pointer moved'
# Without the saver (grab gone too) the same path reaches the window: the
# missing key is the saver's doing.
wait_for 5 eval "[[ \$(shell_eval \"Main.extensionManager.lookup('$GLIMMORA_UUID').stateObj._glimmora._saver === null && Main.modalCount === 0\") == true ]]" ||
    fail "the saver's grab stayed after its end"
shell_eval "(() => { const now = imports.gi.GLib.get_monotonic_time(), {Clutter} = imports.gi;
    glimmoraKeyboard.notify_keyval(now, Clutter.KEY_b, Clutter.KeyState.PRESSED);
    glimmoraKeyboard.notify_keyval(now + 1, Clutter.KEY_b, Clutter.KeyState.RELEASED); return true; })()" >/dev/null
wait_for 5 grep -qx 'key b' "$WORK_DIR/keys.log" || fail "a key typed without the saver did not reach the window: $(cat "$WORK_DIR/keys.log")"
! grep -qx 'key a' "$WORK_DIR/keys.log" || fail "the key that ended the saver reached the window below"
echo "the window got $(paste -sd' ' "$WORK_DIR/keys.log"), not the key that ended the saver"

# --- The lock screen ------------------------------------------------------------
# The shell offers one only when a display manager answers (the stand-in)
# and logind's seats are there.
if [[ $(shell_eval '!!Main.screenShield') != true ]]; then
    [[ -d /run/systemd/seats ]] && fail "the shell offers no lock screen"
    echo "lock screen not checked: without /run/systemd/seats the shell offers none"
else
    shell_eval 'Main.screenShield.lock(false); true' >/dev/null
    wait_for 10 eval "[[ \$(shell_eval 'Main.screenShield.locked && Main.sessionMode.currentMode') == unlock-dialog ]]" ||
        fail "the shell did not lock"
    # Locking fades the screen to black; input shows the lock screen.
    shell_eval "glimmoraPointer.notify_relative_motion(imports.gi.GLib.get_monotonic_time(), 20, 20); true" >/dev/null
    wait_for 10 eval "[[ \$(shell_eval 'Main.screenShield._shortLightbox.visible || Main.screenShield._longLightbox.visible') == false ]]" ||
        fail "the lock screen stayed black after input"
    lock_clones=$(shell_eval "(() => { let n = 0; for (const widget of Main.screenShield._dialog._backgroundGroup)
        for (const actor of widget.get_children()) n += actor.get_children().filter(c => c instanceof imports.gi.Clutter.Clone).length;
        return n; })()")
    ((lock_clones == 2)) || fail "$lock_clones figures in the lock screen's backgrounds, not 2"
    # The shell blurs the lock screen's background past recognition: the
    # blur is set aside for the picture, which shows what lies under it.
    shell_eval "(() => { for (const widget of Main.screenShield._dialog._backgroundGroup) widget.get_effect('blur').enabled = false; return true; })()" >/dev/null
    # Monitor 1 has none of the lock screen's widgets.
    wait_for_figures_shown "$WORK_DIR/lock.png" 10 "$monitor1"
    echo "lock screen: monitor 1 ($(measure_crop "$WORK_DIR/lock.png" "$monitor1")), a figure in each of its 2 backgrounds"
    shell_eval 'Main.screenShield.deactivate(false); true' >/dev/null
    wait_for 10 eval "[[ \$(shell_eval '!Main.screenShield.locked && Main.sessionMode.currentMode') == user ]]" ||
        fail "the shell did not unlock"
    wait_for_figures_shown "$WORK_DIR/unlocked.png" 10 "$monitor1"
    echo "unlocked: monitor 1 ($(measure_crop "$WORK_DIR/unlocked.png" "$monitor1"))"
fi

# --- Monitors removed and added ---------------------------------------------------
# Monitor 1's logical monitor switched off and on through the shell's display
# configuration.
apply_monitors() {
    local state serial
    state=$(gdbus call --session --dest org.gnome.Mutter.DisplayConfig --object-path /org/gnome/Mutter/DisplayConfig \
        --method org.gnome.Mutter.DisplayConfig.GetCurrentState) || fail "no display configuration"
    serial=$(sed -n 's/^(uint32 \([0-9]*\),.*/\1/p' <<<"$state")
    gdbus call --session --dest org.gnome.Mutter.DisplayConfig --object-path /org/gnome/Mutter/DisplayConfig \
        --method org.gnome.Mutter.DisplayConfig.ApplyMonitorsConfig "$serial" 1 "[$1]" '@a{sv} {}' >/dev/null ||
        fail "the display configuration was refused: $1"
}
pid_of_figure() {
    figure_processes | awk -v m="$1" '$1 == m { print $2 }'
}
logical0="(0, 0, 1.0, 0, true, [('Meta-0', '1024x768@60.000', @a{sv} {})])"
logical1="(1024, 0, 1.0, 0, false, [('Meta-1', '800x600@60.000', @a{sv} {})])"
pid0=$(pid_of_figure 0)
pid1=$(pid_of_figure 1)
# The normal window has the keyboard while the monitors change: a new
# figure must not take it.
shell_eval "$NORMAL.activate(global.get_current_time()); true" >/dev/null
wait_for 5 eval "[[ \$(shell_eval \"$NORMAL.has_focus()\") == true ]]" || fail "the normal window cannot be focused"
# Each change followed within 2 s (more on a loaded machine: the bound grows
# with the load); the waits themselves are long, to tell slow from never.
started=$EPOCHREALTIME
apply_monitors "$logical0"
wait_for 20 has_ended "$pid1" || fail "the figure of the removed monitor still runs 20 s later"
took=$(elapsed_since "$started")
bound=$(load_scaled_bound 2)
echo "monitor 1 removed: its figure ended $took s later (the bound: $bound s)"
more_than "$bound" "$took" || fail "the figure of the removed monitor took $took s to end"
[[ $(shell_eval 'Main.layoutManager.monitors.length') == 1 ]] || fail "the shell still has 2 monitors"
started=$EPOCHREALTIME
apply_monitors "$logical0, $logical1"
wait_for 20 eval '[[ -n $(pid_of_figure 1) ]]' || fail "no figure for the added monitor 20 s later"
took=$(elapsed_since "$started")
bound=$(load_scaled_bound 2)
new_pid1=$(pid_of_figure 1)
echo "monitor 1 added: figure $new_pid1 $took s later (the bound: $bound s)"
more_than "$bound" "$took" || fail "the added monitor's figure took $took s to start"
((new_pid1 != pid1)) || fail "the added monitor kept the old figure"
[[ $(pid_of_figure 0) == "$pid0" ]] || fail "monitor 0's figure was restarted: $pid0, now $(pid_of_figure 0)"
wait_for_figures_shown "$WORK_DIR/added.png" 15 "$monitor1"
[[ $(shell_eval "$NORMAL.has_focus()") == true ]] || fail "the normal window lost the keyboard to the added monitor's figure"
kept_focus "the added monitor"
echo "added monitor shown $(elapsed_since "$started") s after: ($(measure_crop "$WORK_DIR/added.png" "$monitor1"))"

# --- Frames only where seen ----------------------------------------------------
ticks_over_2s() {
    local before
    before=$(cpu_ticks "$1")
    sleep 2
    echo $(($(cpu_ticks "$1") - before))
}
covered=$(shell_eval "$NORMAL.get_monitor()")
other=$((1 - covered))
shell_eval "$NORMAL.make_fullscreen(); true" >/dev/null
wait_for 5 eval "[[ \$(awk '{ print \$3 }' /proc/$(pid_of_figure "$covered")/stat) == T ]]" ||
    fail "the figure under a full-screen window was not stopped"
stopped=$(ticks_over_2s "$(pid_of_figure "$covered")")
running=$(ticks_over_2s "$(pid_of_figure "$other")")
echo "a full-screen window over monitor $covered: its figure used $stopped ticks in 2 s, monitor $other's $running"
((stopped == 0)) || fail "the covered figure still used $stopped ticks"
((running > 0)) || fail "the uncovered figure stopped too"
kill "$window_pid"
wait_for_exit "$window_pid" 5 >/dev/null
wait_for 5 eval "[[ \$(awk '{ print \$3 }' /proc/$(pid_of_figure "$covered")/stat) != T ]]" ||
    fail "the figure was not continued after the window went"
resumed=$(ticks_over_2s "$(pid_of_figure "$covered")")
echo "window gone: the figure used $resumed ticks in 2 s"
((resumed > 0)) || fail "the figure draws nothing after the window went"

# --- Disabling, then the shell's end ----------------------------------------
gsettings set org.gnome.desktop.session idle-delay 1
wait_for 10 saver_shown || fail "no saver before disabling"
gsettings set org.gnome.shell enabled-extensions "['$UNSAFE_UUID']"
wait_for 5 eval '(($(figure_processes | wc -l) == 0))' || fail "figure processes left after disabling: $(figure_processes)"
left=$(shell_eval "global.stage.get_children().filter(a => a.name === 'glimmora-saver').length + ' ' + Main.modalCount")
[[ $left == "0 0" ]] || fail "the saver left behind after disabling (saver actors, modal grabs): $left"
gsettings set org.gnome.desktop.session idle-delay 0
clones=$(shell_eval "(() => { let n = 0; const walk = a => { if (a instanceof imports.gi.Meta.BackgroundActor) n += a.get_children().length; a.get_children().forEach(walk); }; walk(global.stage); return n; })()")
((clones == 0)) || fail "$clones clones left in the backgrounds after disabling"
echo "disabled: no figure process, no clone in the backgrounds"

gsettings set org.gnome.shell enabled-extensions "['$UNSAFE_UUID', '$GLIMMORA_UUID']"
wait_for 20 eval '(($(figure_processes | wc -l) == 2))' || fail "no figures after enabling again"
mapfile -t second_figures < <(figure_processes)
wait_for 20 eval "[[ \$(shell_eval \"$FIGURES.filter(w => w.minimized).length\") == 2 ]]" ||
    fail "the figures did not come back after enabling again"
# Monitor 1's figure stopped as the extension stops one no one sees: a
# stopped process watches nothing until the shell's death continues it.
stopped_pid=$(figure_processes | awk '$1 == 1 { print $2 }')
kill -STOP "$stopped_pid"
wait_for 5 eval "[[ \$(awk '{ print \$3 }' /proc/$stopped_pid/stat) == T ]]" || fail "figure 1 did not stop"
kill -9 "$SHELL_PID"
wait_for_exit "$SHELL_PID" 10 >/dev/null
for line in "${second_figures[@]}"; do
    wait_for 5 has_ended "${line#* }" || fail "figure ${line% *} still runs after the shell was killed"
done
left=$(any_figure_process)
[[ -z $left ]] || fail "figure processes left: $left"
# A figure learns of its end from its Wayland connection, or from its parent
# gone where SDL waits where no frame loop looks: either way one line.
gone_lines=$(grep -cE '^Error: (the shell that started the figure of monitor [01]|the Wayland compositor) has gone away$' "$WORK_DIR/shell.log")
((gone_lines == 2)) || fail "$gone_lines lines from figures whose shell went away, not 2: $(grep -i error "$WORK_DIR/shell.log" | tail -n5)"
echo "the shell killed: both figures ended (one of them stopped), each with one line"
echo "whole run: ${SECONDS} s"
echo "PASS"
