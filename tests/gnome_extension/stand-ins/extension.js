// Stands in for the shell's resource:///org/gnome/shell/extensions/extension.js.
import {extensionSettings} from 'resource:///org/glimmora/stand-ins/settings.js';

export class Extension {
    constructor(metadata) {
        this.metadata = metadata;
        this.path = metadata.path;
    }

    getSettings() {
        return extensionSettings(this.metadata);
    }
}
