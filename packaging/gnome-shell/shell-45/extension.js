// Glimmora for GNOME Shell 45 and later: the wallpaper and the screen saver
// (glimmora.js, the same file the build for 43 and 44 loads), given the
// shell's modules.
import Clutter from 'gi://Clutter';
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import Meta from 'gi://Meta';
import Shell from 'gi://Shell';
import St from 'gi://St';

import * as Background from 'resource:///org/gnome/shell/ui/background.js';
import * as Config from 'resource:///org/gnome/shell/misc/config.js';
import * as Main from 'resource:///org/gnome/shell/ui/main.js';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';

import {Glimmora} from './glimmora.js';

export default class GlimmoraExtension extends Extension {
    enable() {
        this._glimmora = new Glimmora({
            Clutter, Gio, GLib, Meta, Shell, St, Main, Background, global,
            settings: this.getSettings(),
            shellMajor: parseInt(Config.PACKAGE_VERSION.split('.')[0]),
        });
        this._glimmora.enable();
    }

    disable() {
        this._glimmora.disable();
        this._glimmora = null;
    }
}
