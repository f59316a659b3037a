// The program's entry on Windows: copied or renamed to a ".scr", it is a
// Windows screen saver; otherwise the standalone program.
#include <windows.h>

#include "app/standalone_program.h"
#include "app/windows_saver/saver_entry.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    if (runsAsScreenSaver(instance)) return runScreenSaver(instance, commandLine);
    return runStandaloneProgram(instance);
}
