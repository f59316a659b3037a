// Stands in for the legacy imports.misc.extensionUtils of shells 43 and 44,
// for the extension the check names in globalThis.standInExtension.
/* exported getCurrentExtension, getSettings */
const {Gio} = imports.gi;

function getCurrentExtension() {
    return globalThis.standInExtension;
}

function getSettings() {
    const {metadata} = globalThis.standInExtension;
    const source = Gio.SettingsSchemaSource.new_from_directory(
        `${metadata.path}/schemas`, Gio.SettingsSchemaSource.get_default(), false);
    return new Gio.Settings({settings_schema: source.lookup(metadata['settings-schema'], false)});
}
