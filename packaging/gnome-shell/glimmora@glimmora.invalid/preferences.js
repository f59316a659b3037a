// The preferences' page, shared by the builds for shell 43-44 (prefs.js
// here) and 45 and later (shell-45/prefs.js): GTK 4 comes in as `gi`, so
// this file names no module.
/* exported buildPreferences */

var buildPreferences = function ({Gio, Gtk}, settings) {
    const grid = new Gtk.Grid({
        margin_top: 24, margin_bottom: 24, margin_start: 24, margin_end: 24,
        row_spacing: 12, column_spacing: 24,
    });
    const row = (line, label, widget) => {
        grid.attach(new Gtk.Label({label, halign: Gtk.Align.START, hexpand: true}), 0, line, 1, 1);
        grid.attach(widget, 1, line, 1, 1);
    };
    const switches = [
        ['wallpaper', 'Wallpaper (desktop, overview and lock screen)'],
        ['saver', 'Screen saver after the idle delay'],
        ['mirrors', 'Mirrors'],
        ['glow', 'Glow'],
    ];
    switches.forEach(([key, label], line) => {
        const toggle = new Gtk.Switch({halign: Gtk.Align.END, valign: Gtk.Align.CENTER});
        settings.bind(key, toggle, 'active', Gio.SettingsBindFlags.DEFAULT);
        row(line, label, toggle);
    });
    const reflections = Gtk.SpinButton.new_with_range(4, 60, 0.5);
    reflections.set_digits(1);
    settings.bind('reflections', reflections, 'value', Gio.SettingsBindFlags.DEFAULT);
    row(switches.length, 'Reflections', reflections);
    return grid;
};
