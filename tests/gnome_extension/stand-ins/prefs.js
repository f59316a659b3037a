// Stands in for the preferences' resource:///org/gnome/Shell/Extensions/js/extensions/prefs.js.
import {extensionSettings} from 'resource:///org/glimmora/stand-ins/settings.js';

export class ExtensionPreferences {
    constructor(metadata) {
        this.metadata = metadata;
        this.path = metadata.path;
    }

    getSettings() {
        return extensionSettings(this.metadata);
    }
}
