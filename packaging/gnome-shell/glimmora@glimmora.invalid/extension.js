// Glimmora for GNOME Shell 43 and 44: the wallpaper and the screen saver
// (glimmora.js), given the shell's modules.
/* exported init */
'use strict';

const {Clutter, Gio, GLib, Meta, Shell, St} = imports.gi;
const Main = imports.ui.main;
const Background = imports.ui.background;
const Config = imports.misc.config;
const ExtensionUtils = imports.misc.extensionUtils;
const Me = ExtensionUtils.getCurrentExtension();
const {Glimmora} = Me.imports.glimmora;

class Extension {
    enable() {
        this._glimmora = new Glimmora({
            Clutter, Gio, GLib, Meta, Shell, St, Main, Background, global,
            settings: ExtensionUtils.getSettings(),
            shellMajor: parseInt(Config.PACKAGE_VERSION.split('.')[0]),
        });
        this._glimmora.enable();
    }

    disable() {
        this._glimmora.disable();
        this._glimmora = null;
    }
}

function init() {
    return new Extension();
}
