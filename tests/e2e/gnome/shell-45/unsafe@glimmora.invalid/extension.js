// Test only, for shells 45 and later: the shell refuses screenshots and Eval
// over D-Bus outside its unsafe mode, which only code inside the shell can
// turn on.
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';

export default class UnsafeExtension extends Extension {
    enable() {
        global.context.unsafe_mode = true;
    }

    disable() {
        global.context.unsafe_mode = false;
    }
}
