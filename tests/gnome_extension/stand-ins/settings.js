// The settings an extension's getSettings() gives in the shell: its
// metadata's schema, looked up in its own schemas folder first. Kept in
// memory (GSETTINGS_BACKEND=memory) by the check.
import Gio from 'gi://Gio';

export function extensionSettings(metadata) {
    const source = Gio.SettingsSchemaSource.new_from_directory(
        `${metadata.path}/schemas`, Gio.SettingsSchemaSource.get_default(), false);
    const schema = source.lookup(metadata['settings-schema'], false);
    if (!schema) throw new Error(`no schema ${metadata['settings-schema']} in ${metadata.path}/schemas`);
    return new Gio.Settings({settings_schema: schema});
}
