// Glimmora's preferences for GNOME Shell 45 and later: the page the build
// for 43 and 44 shows too (preferences.js).
import Gio from 'gi://Gio';
import Gtk from 'gi://Gtk';

import {ExtensionPreferences} from 'resource:///org/gnome/Shell/Extensions/js/extensions/prefs.js';

import {buildPreferences} from './preferences.js';

export default class GlimmoraPreferences extends ExtensionPreferences {
    getPreferencesWidget() {
        return buildPreferences({Gio, Gtk}, this.getSettings());
    }
}
