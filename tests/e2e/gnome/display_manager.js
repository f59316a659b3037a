// A stand-in display manager on the test's private system bus: the shell
// offers a lock screen only when org.gnome.DisplayManager answers with a
// version, and registers its session there. Nothing else is asked of it.
const {Gio, GLib} = imports.gi;

const INTERFACE = `<node>
  <interface name="org.gnome.DisplayManager.Manager">
    <method name="RegisterDisplay"><arg type="a{ss}" direction="in"/></method>
    <method name="RegisterSession"><arg type="a{sv}" direction="in"/></method>
    <method name="GetDisplays"><arg type="ao" direction="out"/></method>
    <property name="Version" type="s" access="read"/>
  </interface>
</node>`;

const manager = {
    RegisterDisplay() {},
    RegisterSession() {
        print('session registered');
    },
    GetDisplays() {
        return [];
    },
    get Version() {
        return '43.0';
    },
};

const loop = new GLib.MainLoop(null, false);
const exported = Gio.DBusExportedObject.wrapJSObject(INTERFACE, manager);
exported.export(Gio.DBus.system, '/org/gnome/DisplayManager/Manager');
Gio.bus_own_name_on_connection(Gio.DBus.system, 'org.gnome.DisplayManager',
    Gio.BusNameOwnerFlags.NONE, () => print('ready'), () => {
        printerr('org.gnome.DisplayManager is taken');
        loop.quit();
    });
loop.run();
