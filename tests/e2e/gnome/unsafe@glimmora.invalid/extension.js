// Test only: the shell refuses screenshots and Eval over D-Bus outside its
// unsafe mode, which only code inside the shell can turn on.
/* exported init */
'use strict';

class Extension {
    enable() {
        global.context.unsafe_mode = true;
    }

    disable() {
        global.context.unsafe_mode = false;
    }
}

function init() {
    return new Extension();
}
