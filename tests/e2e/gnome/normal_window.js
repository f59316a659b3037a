// A normal window for the tests: one colour (pure blue), a title given as
// the first argument, and every key it receives printed on standard output.
imports.gi.versions.Gtk = '4.0';
const {Gdk, Gio, Gtk} = imports.gi;

const title = ARGV[0] || 'normal window';
// Several may run at once, each with its own window.
const application = new Gtk.Application({application_id: 'invalid.glimmora.TestWindow',
    flags: Gio.ApplicationFlags.NON_UNIQUE});
application.connect('activate', () => {
    const window = new Gtk.ApplicationWindow({application, title, default_width: 400,
        default_height: 300});
    const provider = new Gtk.CssProvider();
    provider.load_from_data('window, window.background { background: #0000ff; }', -1);
    Gtk.StyleContext.add_provider_for_display(Gdk.Display.get_default(), provider,
        Gtk.STYLE_PROVIDER_PRIORITY_USER);
    const keys = new Gtk.EventControllerKey();
    keys.connect('key-pressed', (controller, keyval) => {
        print(`key ${Gdk.keyval_name(keyval)}`);
        return false;
    });
    window.add_controller(keys);
    window.set_decorated(false);
    window.present();
});
application.run([]);
