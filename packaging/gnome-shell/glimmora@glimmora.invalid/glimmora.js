// The extension's work, shared by its builds for shell 43-44 (imports) and
// 45 and later (ES modules): the shell's modules come in as `shell`, so this
// file names none of them.
//
// Each monitor gets a figure: a glimmora process the shell starts through a
// Wayland client of its own (so the shell knows the window is ours and keeps
// it out of the overview, Alt+Tab, the dash and the app list). The window is
// made at the monitor's size, placed on it, minimised once it has painted
// at that size, and shown through clones: one in every background actor of
// its monitor (the desktop's, the overview's and the lock screen's) and one
// in the screen saver.

const SIGTERM = 15;
const SIGCONT = 18;
const SIGSTOP = 19;
// A key released after the saver has gone would reach the window below.
const SAVER_GRAB_AFTER_END_MS = 250;
// How long the saver's grab waits, at most, for the stage to deliver the
// input the idle monitor has already seen.
const SAVER_INPUT_LATE_MS = 1000;
const PLACE_AGAIN_MS = 100;

var Figure = class Figure {
    constructor(owner, index, monitor, argv) {
        const {Gio} = owner.shell;
        this._owner = owner;
        this.index = index;
        this.monitor = {x: monitor.x, y: monitor.y, width: monitor.width, height: monitor.height};
        this.window = null;
        this.ready = false;
        this.paused = false;
        this._painted = false;
        this._signals = [];
        const launcher = new Gio.SubprocessLauncher({flags: Gio.SubprocessFlags.NONE});
        launcher.setenv('SDL_VIDEODRIVER', 'wayland', true);
        [this._client, this.process] = owner.spawnFigure(launcher, argv);
        this.exited = false;
        this.process.wait_async(null, () => {
            this.exited = true;
            owner.figureExited(this);
        });
    }

    owns(window) {
        return this._client.owns_window(window);
    }

    // Nothing is asked of a window before it has shown its first frame:
    // mutter 43 does not take a move to another monitor for a window that
    // has not been placed yet.
    adopt(window) {
        this.window = window;
        // The shell gives a new window the keyboard as it is first shown,
        // before it can be minimised: handed back at once to the window that
        // had it, so no key typed meanwhile is lost to a figure.
        const display = this._owner.shell.global.display;
        const focusBefore = display.focus_window;
        this._signals.push([window, window.connect('focus', () => this._handBackFocus(focusBefore))]);
        const actor = window.get_compositor_private();
        const firstFrame = actor.connect('first-frame', () => {
            this._painted = true;
            this._place();
        });
        this._signals.push([actor, firstFrame]);
        this._signals.push([window, window.connect('size-changed', () => this._place())]);
        this._signals.push([window, window.connect('position-changed', () => this._place())]);
        // The window's monitor is known only after its move has been laid out.
        this._signals.push([display, display.connect('window-entered-monitor', (d, index, entered) => {
            if (entered === window) this._place();
        })]);
        this._signals.push([window, window.connect('notify::minimized', () => {
            // Whoever unminimises it (a script, a keyboard shortcut) would
            // show a window that is not one: down it goes again.
            if (this.ready && !window.minimized) window.minimize();
        })]);
    }

    _handBackFocus(focusBefore) {
        const {global} = this._owner.shell;
        const time = global.get_current_time();
        if (focusBefore && focusBefore.get_compositor_private() && !focusBefore.minimized &&
            !this._owner.isFigureWindow(focusBefore))
            focusBefore.focus(time);
        else
            global.display.unset_input_focus(time);
    }

    // A window minimised before it has its size is never laid out again and
    // the clones would scale an old picture: the size first, then minimise.
    // Where it sits does not matter (the shell keeps it below the top bar);
    // only the clones are seen.
    _place() {
        if (this.ready || !this.window || !this._painted) return;
        const rect = this.window.get_frame_rect();
        const m = this.monitor;
        if (this.window.get_monitor() !== this.index || rect.width !== m.width ||
            rect.height !== m.height) {
            if (this.window.get_monitor() !== this.index) this.window.move_to_monitor(this.index);
            this.window.move_resize_frame(false, m.x, m.y, m.width, m.height);
            this._placeAgainSoon();
            return;
        }
        this.window.minimize();
        // After minimising: the shell lists minimised windows it has not
        // been told to hide.
        if (this.window.hide_from_window_list) this.window.hide_from_window_list();
        else this._client.hide_from_window_list(this.window);
        this.ready = true;
        this._owner.figureReady(this);
    }

    // The signals of a move or resize do not always come once it has been
    // laid out: look again shortly.
    _placeAgainSoon() {
        const {GLib} = this._owner.shell;
        if (this._retryId) return;
        this._retryId = GLib.timeout_add(GLib.PRIORITY_DEFAULT, PLACE_AGAIN_MS, () => {
            this._retryId = 0;
            this._place();
            return GLib.SOURCE_REMOVE;
        });
    }

    get actor() {
        return this.window ? this.window.get_compositor_private() : null;
    }

    setPaused(paused) {
        if (!this.ready || this.exited || paused === this.paused) return;
        this.paused = paused;
        this.process.send_signal(paused ? SIGSTOP : SIGCONT);
    }

    stop() {
        if (this._retryId) this._owner.shell.GLib.source_remove(this._retryId);
        this._retryId = 0;
        for (const [object, id] of this._signals) object.disconnect(id);
        this._signals = [];
        if (this.exited) return;
        // A stopped process takes its SIGTERM only once continued.
        this.process.send_signal(SIGTERM);
        this.process.send_signal(SIGCONT);
    }
};

var Glimmora = class Glimmora {
    // shell: {Clutter, Gio, GLib, Meta, Shell, St, Main, Background, global,
    // settings, shellMajor}
    constructor(shell) {
        this.shell = shell;
        this._settings = shell.settings;
        this._figures = [];
        this._backgrounds = new Map();  // background actor -> its clone or null
        this._signals = [];
        this._saver = null;
        this._idleWatch = 0;
        this._updateId = 0;
    }

    // Mutter 44 added the context as the first argument of new(); later
    // ones make the client and start its process in one call.
    spawnFigure(launcher, argv) {
        const {Meta, global} = this.shell;
        if (Meta.WaylandClient.new_subprocess) {
            const client = Meta.WaylandClient.new_subprocess(global.context, launcher, argv);
            return [client, client.get_subprocess()];
        }
        const client = this.shell.shellMajor >= 44 ? Meta.WaylandClient.new(global.context, launcher)
            : Meta.WaylandClient.new(launcher);
        return [client, client.spawnv(global.display, argv)];
    }

    enable() {
        const {Gio, Main, Background, global} = this.shell;
        this._session = new Gio.Settings({schema_id: 'org.gnome.desktop.session'});
        const self = this;
        const prototype = Background.BackgroundManager.prototype;
        this._originalCreate = prototype._createBackgroundActor;
        const originalCreate = this._originalCreate;
        prototype._createBackgroundActor = function (...args) {
            const actor = originalCreate.apply(this, args);
            self._addBackground(actor);
            return actor;
        };
        for (const manager of Main.layoutManager._bgManagers || [])
            this._addBackground(manager.backgroundActor);

        const update = () => this._scheduleUpdate();
        this._connect(global.display, 'window-created', (display, window) => this._windowCreated(window));
        this._connect(global.display, 'restacked', update);
        this._connect(global.display, 'in-fullscreen-changed', update);
        this._connect(global.window_manager, 'size-changed', update);
        this._connect(global.window_manager, 'minimize', update);
        this._connect(global.window_manager, 'unminimize', update);
        this._connect(global.window_manager, 'map', update);
        this._connect(global.window_manager, 'destroy', update);
        this._connect(global.workspace_manager, 'active-workspace-changed', update);
        this._connect(Main.overview, 'showing', update);
        this._connect(Main.overview, 'hidden', update);
        if (Main.screenShield)
            this._connect(Main.screenShield, 'locked-changed', update);
        this._connect(this._monitorManager(), 'notify::power-save-mode', update);
        this._connect(Main.layoutManager, 'monitors-changed', () => this._syncFigures());
        this._connect(this._settings, 'changed', (settings, key) => this._settingChanged(key));
        this._connect(this._session, 'changed::idle-delay', () => this._armSaver());
        this._syncFigures();
        this._armSaver();
    }

    disable() {
        const {GLib, Background} = this.shell;
        this._endSaver(true);
        this._disarmSaver();
        if (this._updateId) GLib.source_remove(this._updateId);
        this._updateId = 0;
        for (const [object, id] of this._signals) object.disconnect(id);
        this._signals = [];
        Background.BackgroundManager.prototype._createBackgroundActor = this._originalCreate;
        for (const actor of [...this._backgrounds.keys()]) this._removeClone(actor);
        this._backgrounds.clear();
        for (const figure of this._figures) if (figure) figure.stop();
        this._figures = [];
        this._session = null;
    }

    _connect(object, signal, callback) {
        this._signals.push([object, object.connect(signal, callback)]);
    }

    _monitorManager() {
        const {Meta, global} = this.shell;
        return global.backend.get_monitor_manager ? global.backend.get_monitor_manager()
            : Meta.MonitorManager.get();
    }

    _wanted() {
        return this._settings.get_boolean('wallpaper') || this._settings.get_boolean('saver');
    }

    _argv(index, monitor) {
        const scale = monitor.geometry_scale || 1;
        const reflections = this._settings.get_double('reflections');
        return [this._settings.get_string('program'), '--shell-figure', String(index),
            '--size', `${Math.round(monitor.width * scale)}x${Math.round(monitor.height * scale)}`,
            this._settings.get_boolean('mirrors') ? '--mirrors' : '--no-mirrors',
            this._settings.get_boolean('glow') ? '--glow' : '--no-glow',
            '--reflections', String(reflections)];
    }

    // One figure per monitor at its size: monitors added get one, removed
    // lose theirs, and a monitor whose size changed gets a new one.
    _syncFigures() {
        const {Main} = this.shell;
        const monitors = this._wanted() ? Main.layoutManager.monitors : [];
        for (let index = 0; index < Math.max(monitors.length, this._figures.length); index++) {
            const figure = this._figures[index];
            const monitor = monitors[index];
            if (figure && monitor && figure.monitor.width === monitor.width &&
                figure.monitor.height === monitor.height && !figure.exited) {
                if (figure.monitor.x !== monitor.x || figure.monitor.y !== monitor.y) {
                    figure.monitor.x = monitor.x;
                    figure.monitor.y = monitor.y;
                }
                continue;
            }
            if (figure) this._stopFigure(figure);
            this._figures[index] = monitor ? this._startFigure(index, monitor) : null;
        }
        this._figures.length = monitors.length;
        this._scheduleUpdate();
    }

    _startFigure(index, monitor) {
        try {
            return new Figure(this, index, monitor, this._argv(index, monitor));
        } catch (error) {
            logError(error, `Glimmora: cannot start the figure of monitor ${index}`);
            return null;
        }
    }

    _stopFigure(figure) {
        for (const actor of this._backgrounds.keys()) {
            const clone = this._backgrounds.get(actor);
            if (clone && clone.source === figure.actor) this._removeClone(actor);
        }
        figure.stop();
    }

    isFigureWindow(window) {
        return this._figures.some(figure => figure && figure.window === window);
    }

    _windowCreated(window) {
        for (const figure of this._figures) {
            if (figure && !figure.window && figure.owns(window)) {
                figure.adopt(window);
                return;
            }
        }
    }

    figureReady(figure) {
        for (const actor of this._backgrounds.keys()) this._decorate(actor);
        this._scheduleUpdate();
    }

    figureExited(figure) {
        if (this._figures[figure.index] !== figure) return;
        log(`Glimmora: the figure of monitor ${figure.index} ended`);
        for (const actor of this._backgrounds.keys()) {
            const clone = this._backgrounds.get(actor);
            if (clone && clone.source === figure.actor) this._removeClone(actor);
        }
        this._figures[figure.index] = null;
    }

    _addBackground(actor) {
        if (!actor || this._backgrounds.has(actor)) return;
        this._backgrounds.set(actor, null);
        actor.connect('destroy', () => this._backgrounds.delete(actor));
        this._decorate(actor);
    }

    _decorate(actor) {
        const {Clutter} = this.shell;
        if (this._backgrounds.get(actor) || !this._settings.get_boolean('wallpaper')) return;
        const figure = this._figures[actor.monitor];
        if (!figure || !figure.ready) return;
        const clone = new Clutter.Clone({source: figure.actor});
        clone.add_constraint(new Clutter.BindConstraint({
            source: actor, coordinate: Clutter.BindCoordinate.SIZE,
        }));
        actor.add_child(clone);
        this._backgrounds.set(actor, clone);
    }

    _removeClone(actor) {
        const clone = this._backgrounds.get(actor);
        if (clone) clone.destroy();
        this._backgrounds.set(actor, null);
    }

    _settingChanged(key) {
        if (key === 'wallpaper') {
            for (const actor of this._backgrounds.keys()) {
                if (this._settings.get_boolean('wallpaper')) this._decorate(actor);
                else this._removeClone(actor);
            }
        }
        if (key === 'saver') this._armSaver();
        if (['reflections', 'mirrors', 'glow', 'program'].includes(key)) {
            for (const figure of this._figures) if (figure) this._stopFigure(figure);
            this._figures = [];
        }
        this._syncFigures();
    }

    _scheduleUpdate() {
        const {GLib} = this.shell;
        if (this._updateId) return;
        this._updateId = GLib.idle_add(GLib.PRIORITY_DEFAULT, () => {
            this._updateId = 0;
            this._updatePaused();
            return GLib.SOURCE_REMOVE;
        });
    }

    // Frames only where they can be seen: in the saver, in the overview, on
    // the lock screen, or on a desktop that no full-screen or maximised
    // window covers; none while the monitors are blanked.
    _updatePaused() {
        for (const figure of this._figures)
            if (figure) figure.setPaused(!this._figureSeen(figure));
    }

    _figureSeen(figure) {
        const {Main, Meta, global} = this.shell;
        if (this._saver) return true;
        if (!this._settings.get_boolean('wallpaper')) return false;
        // Standby, suspend and off (1 to 3) are blanked; on (0) and unsupported
        // (-1) are not.
        if (this._monitorManager().power_save_mode > 0) return false;
        if (Main.overview.visible || (Main.screenShield && Main.screenShield.locked)) return true;
        const workspace = global.workspace_manager.get_active_workspace();
        for (const windowActor of global.get_window_actors()) {
            const window = windowActor.meta_window;
            if (window.minimized || window.get_monitor() !== figure.index) continue;
            if (!window.located_on_workspace(workspace) || !windowActor.visible) continue;
            if (this._figures.some(other => other && other.window === window)) continue;
            const maximized = window.is_maximized ? window.is_maximized()
                : window.get_maximized() === Meta.MaximizeFlags.BOTH;
            if (window.is_fullscreen() || maximized)
                return false;
        }
        return true;
    }

    _armSaver() {
        this._disarmSaver();
        if (!this._settings.get_boolean('saver')) return;
        const seconds = this._session.get_uint('idle-delay');
        if (seconds === 0) return;
        this._idleWatch = this._idleMonitor().add_idle_watch(seconds * 1000, () => this._showSaver());
    }

    _disarmSaver() {
        if (this._idleWatch) this._idleMonitor().remove_watch(this._idleWatch);
        this._idleWatch = 0;
    }

    _idleMonitor() {
        return this.shell.global.backend.get_core_idle_monitor();
    }

    // Black over every monitor with its figure, above everything, holding
    // every key and pointer: the first input ends it and goes no further.
    // Two handlers end it. The idle monitor's watch learns of any device's
    // input as it comes in; the stage hands events to actors only at its
    // next update, which on a loaded machine was measured up to half a
    // second later. The saver's actor takes them then, first of all (under
    // its grab every event goes from that actor down, never to the stage
    // above it), and lets none go further.
    _showSaver() {
        const {Clutter, Main, Shell, St, global} = this.shell;
        if (this._saver && !this._saver.ending) return;
        // The next idle may come while the last saver's grab still waits.
        if (this._saver) this._releaseSaver(this._saver);
        // Black through the theme's style rather than a colour object, which
        // changed type between shells.
        const actor = new St.Widget({
            name: 'glimmora-saver', reactive: true, x: 0, y: 0, width: global.stage.width, height: global.stage.height,
            style: 'background-color: black;',
        });
        for (const figure of this._figures) {
            if (!figure || !figure.ready) continue;
            const m = figure.monitor;
            actor.add_child(new Clutter.Clone({
                source: figure.actor, x: m.x, y: m.y, width: m.width, height: m.height,
            }));
        }
        global.stage.add_child(actor);
        global.stage.set_child_above_sibling(actor, null);
        const [pointerX, pointerY] = global.get_pointer();
        const saver = {actor, grab: null, ending: false, inputSeen: false, activeWatch: 0, releaseId: 0};
        this._saver = saver;
        saver.grab = Main.pushModal(actor, {actionMode: Shell.ActionMode.NONE});
        const ending = {
            [Clutter.EventType.KEY_PRESS]: 'a key',
            [Clutter.EventType.BUTTON_PRESS]: 'a button',
            [Clutter.EventType.SCROLL]: 'a scroll',
            [Clutter.EventType.TOUCH_BEGIN]: 'a touch',
        };
        actor.connect('captured-event', (source, event) => {
            const type = event.type();
            if (saver.ending) {
                // The input that ended it, and any key or button after it
                // until the grab goes, reach nothing below.
                if (!saver.inputSeen || type !== Clutter.EventType.MOTION)
                    this._releaseSaverIn(saver, SAVER_GRAB_AFTER_END_MS);
                saver.inputSeen = true;
            } else if (type === Clutter.EventType.MOTION) {
                const [x, y] = event.get_coords();
                if (Math.round(x) !== pointerX || Math.round(y) !== pointerY)
                    this._endSaver(false, 'the pointer moved', true);
            } else if (ending[type]) {
                this._endSaver(false, ending[type], true);
            }
            return Clutter.EVENT_STOP;
        });
        saver.activeWatch = this._idleMonitor().add_user_active_watch(() => {
            saver.activeWatch = 0;
            this._endSaver(false, 'input seen by the idle monitor');
        });
        this._scheduleUpdate();
    }

    // REASON (for the debug log) is the input that ended it; INPUT_SEEN
    // whether the saver's actor has had that input yet.
    _endSaver(now, reason = 'the extension was disabled', inputSeen = false) {
        const saver = this._saver;
        if (!saver) return;
        if (!saver.ending) console.debug(`Glimmora: the saver ended: ${reason}`);
        if (saver.activeWatch) this._idleMonitor().remove_watch(saver.activeWatch);
        saver.activeWatch = 0;
        // Unseen, but still there to take the input its grab holds.
        saver.actor.opacity = 0;
        if (now) {
            this._releaseSaver(saver);
        } else if (!saver.ending) {
            saver.ending = true;
            saver.inputSeen = inputSeen;
            this._releaseSaverIn(saver, inputSeen ? SAVER_GRAB_AFTER_END_MS : SAVER_INPUT_LATE_MS);
        }
    }

    _releaseSaverIn(saver, milliseconds) {
        const {GLib} = this.shell;
        if (saver.releaseId) GLib.source_remove(saver.releaseId);
        saver.releaseId = GLib.timeout_add(GLib.PRIORITY_DEFAULT, milliseconds, () => {
            saver.releaseId = 0;
            this._releaseSaver(saver);
            return GLib.SOURCE_REMOVE;
        });
    }

    _releaseSaver(saver) {
        const {GLib, Main} = this.shell;
        if (saver.releaseId) GLib.source_remove(saver.releaseId);
        saver.releaseId = 0;
        if (saver.grab) Main.popModal(saver.grab);
        saver.grab = null;
        saver.actor.destroy();
        if (this._saver === saver) this._saver = null;
        this._scheduleUpdate();
    }
};
