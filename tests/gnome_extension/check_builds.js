// Loads both builds of the shell extension the way their shells would,
// outside a shell: the build for 45 and later as ES modules imported by
// their URLs, the preferences of the build for 43 and 44 through the legacy
// importer. The shell's own modules are stood in at their resource paths
// (stand-ins.gresource.xml); GLib, GTK 4 and the shell's typelibs are the
// real ones. Each preferences page is built with GTK 4 and must follow its
// settings both ways. As in the shell, the extension and its preferences
// run in processes of their own (the shell's typelibs need GTK 3).
//
//   gjs -m check_builds.js STAND_INS.gresource BUILDS_DIR extension|preferences
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import System from 'system';

const uuid = 'glimmora@glimmora.invalid';
const [bundle, builds, part] = ARGV;
let Gtk = null;
Gio.Resource.load(bundle)._register();

let failures = 0;
function check(what, ok, detail = '') {
    print(`${ok ? 'ok' : 'FAIL'}: ${what}${ok || !detail ? '' : ` (${detail})`}`);
    if (!ok) failures++;
}

function metadataOf(dir) {
    const [, bytes] = GLib.file_get_contents(`${dir}/metadata.json`);
    const metadata = JSON.parse(new TextDecoder().decode(bytes));
    metadata.path = dir;
    return metadata;
}

function resetSettings(settings) {
    for (const key of settings.settings_schema.list_keys()) settings.reset(key);
}

// The page's switches and spin button in the order they are shown; a value
// set in the settings shows in the page and one set in the page reaches the
// settings.
function checkPage(build, page, settings) {
    const switches = [];
    const spins = [];
    for (let child = page.get_first_child(); child; child = child.get_next_sibling()) {
        if (child instanceof Gtk.Switch) switches.push(child);
        else if (child instanceof Gtk.SpinButton) spins.push(child);
    }
    check(`${build}: the page has the four switches and the reflections`,
        switches.length === 4 && spins.length === 1, `${switches.length} switches, ${spins.length} spin buttons`);
    if (switches.length !== 4 || spins.length !== 1) return;
    const [wallpaper, saver, mirrors, glow] = switches;
    check(`${build}: the page shows the defaults`, wallpaper.active && saver.active && mirrors.active &&
        glow.active && spins[0].value === 10);
    settings.set_boolean('glow', false);
    settings.set_double('reflections', 7.5);
    check(`${build}: settings changed show in the page`, !glow.active && spins[0].value === 7.5,
        `glow ${glow.active}, reflections ${spins[0].value}`);
    saver.active = false;
    mirrors.active = false;
    check(`${build}: the page's changes reach the settings`,
        !settings.get_boolean('saver') && !settings.get_boolean('mirrors') && settings.get_boolean('wallpaper'));
}

async function checkExtension() {
    const dir = `${builds}/shell-45/${uuid}`;
    const metadata = metadataOf(dir);
    check('45: metadata for shells 45 and later', metadata['shell-version'].every(v => parseInt(v) >= 45),
        metadata['shell-version'].join(' '));

    const {Extension} = await import('resource:///org/gnome/shell/extensions/extension.js');
    const extension = await import(`file://${dir}/extension.js`);
    check('45: extension.js loads and its default export is an Extension',
        typeof extension.default === 'function' && extension.default.prototype instanceof Extension);
    const instance = new extension.default(metadata);
    check('45: the extension enables and disables', typeof instance.enable === 'function' &&
        typeof instance.disable === 'function');
    const settings = instance.getSettings();
    check("45: its settings schema is compiled in its folder", settings.get_string('program') === 'glimmora');

    const shared = await import(`file://${dir}/glimmora.js`);
    check('45: glimmora.js exports the wallpaper and the figures',
        typeof shared.Glimmora === 'function' && typeof shared.Figure === 'function');
    const glimmora = new shared.Glimmora({settings});
    check('45: the shared code takes the shell it is given', glimmora.shell.settings === settings);
}

async function checkPreferences() {
    Gtk = (await import('gi://Gtk?version=4.0')).default;
    Gtk.init();
    const dir = `${builds}/shell-45/${uuid}`;
    const metadata = metadataOf(dir);
    const {ExtensionPreferences} = await import('resource:///org/gnome/Shell/Extensions/js/extensions/prefs.js');
    const prefs = await import(`file://${dir}/prefs.js`);
    check('45: prefs.js loads and its default export is ExtensionPreferences',
        typeof prefs.default === 'function' && prefs.default.prototype instanceof ExtensionPreferences);
    const preferences = new prefs.default(metadata);
    const settings = preferences.getSettings();
    resetSettings(settings);
    checkPage('45', preferences.getPreferencesWidget(), settings);
    resetSettings(settings);
    checkLegacyPreferences();
}

function checkLegacyPreferences() {
    const dir = `${builds}/shell-43/${uuid}`;
    imports.searchPath.unshift('resource:///org/gnome/shell');
    imports.searchPath.unshift(dir);
    globalThis.standInExtension = {metadata: metadataOf(dir), imports};
    const prefs = imports.prefs;
    prefs.init();
    const settings = imports.misc.extensionUtils.getSettings();
    resetSettings(settings);
    checkPage('43', prefs.buildPrefsWidget(), settings);
    resetSettings(settings);
}

const loop = new GLib.MainLoop(null, false);
(part === 'preferences' ? checkPreferences() : checkExtension()).catch(error => {
    check(`the ${part} loads`, false, `${error}\n${error.stack}`);
}).finally(() => loop.quit());
loop.run();
print(failures ? `gnome extension, ${part}: ${failures} failed` : `gnome extension, ${part}: all passed`);
System.exit(failures ? 1 : 0);
