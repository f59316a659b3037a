// Glimmora's preferences for GNOME Shell 43 and 44: the wallpaper and the
// saver on or off, and the scene's options the figures start with.
/* exported init, buildPrefsWidget */
'use strict';

const {Gio, Gtk} = imports.gi;
const ExtensionUtils = imports.misc.extensionUtils;
const {buildPreferences} = ExtensionUtils.getCurrentExtension().imports.preferences;

function init() {
}

function buildPrefsWidget() {
    return buildPreferences({Gio, Gtk}, ExtensionUtils.getSettings());
}
