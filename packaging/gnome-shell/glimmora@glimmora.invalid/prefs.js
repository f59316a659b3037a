// Glimmora's preferences for GNOME Shell 43 and 44: the wallpaper and the
// saver on or off, and the scene's options the figures start with.
/* exported init, buildPrefsWidget */
'use strict';

const {Gio, Gtk} = imports.gi;
const ExtensionUtils = imports.misc.extensionUtils;

function init() {
}

function row(grid, line, label, widget) {
    grid.attach(new Gtk.Label({label, halign: Gtk.Align.START, hexpand: true}), 0, line, 1, 1);
    grid.attach(widget, 1, line, 1, 1);
}

function buildPrefsWidget() {
    const settings = ExtensionUtils.getSettings();
    const grid = new Gtk.Grid({
        margin_top: 24, margin_bottom: 24, margin_start: 24, margin_end: 24,
        row_spacing: 12, column_spacing: 24,
    });
    const switches = [
        ['wallpaper', 'Wallpaper (desktop, overview and lock screen)'],
        ['saver', 'Screen saver after the idle delay'],
        ['mirrors', 'Mirrors'],
        ['glow', 'Glow'],
    ];
    switches.forEach(([key, label], line) => {
        const toggle = new Gtk.Switch({halign: Gtk.Align.END, valign: Gtk.Align.CENTER});
        settings.bind(key, toggle, 'active', Gio.SettingsBindFlags.DEFAULT);
        row(grid, line, label, toggle);
    });
    const reflections = Gtk.SpinButton.new_with_range(4, 60, 0.5);
    reflections.set_digits(1);
    settings.bind('reflections', reflections, 'value', Gio.SettingsBindFlags.DEFAULT);
    row(grid, switches.length, 'Reflections', reflections);
    return grid;
}
