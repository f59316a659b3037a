/*
 * Decides whether the program runs as a screen saver and, if so, carries one command line through
 * to an exit code. runsAsScreenSaver looks at the module's path; runScreenSaver parses the
 * arguments and passes the result to the dialog, a drawing mode or a message box. Stored settings
 * are read here for the drawing modes only, since the dialog reads them itself.
 */
#include "app/windows_saver/saver_entry.h"

#include <cstdint>
#include <string>

#include "app/gl_window.h"
#include "app/windows_saver/saver_settings.h"
#include "app/windows_saver/saver_window.h"
#include "app/windows_saver/saver_command.h"
#include "assets/mask_image.h"

namespace {

// The caption of dialog 104, so that every window of the saver's own
// settings speaks with one name.
const char* const messageCaption = "Vitrel";
const char* const usageText =
    "\n\nThe screen saver understands:\n"
    "  /s\t\trun full screen\n"
    "  /p <window>\tpreview inside that window\n"
    "  /c\t\tsettings";

// Only converts the number; showSettings and runPreviewSaver test the handle with IsWindow before
// using it.
HWND windowFromNumber(std::uintptr_t number) { return reinterpret_cast<HWND>(number); }

int refuse(const SaverCommand& command) {
    const std::string text = command.problem + usageText;
    MessageBoxA(nullptr, text.c_str(), messageCaption, MB_OK | MB_ICONWARNING);
    return 1;
}

int showSettings(HINSTANCE instance, const SaverCommand& command) {
    HWND owner = command.hasWindow ? windowFromNumber(command.window) : GetForegroundWindow();
    // A handle from the command line may no longer name a window; the dialog then opens without an
    // owner.
    if (owner && !IsWindow(owner)) owner = nullptr;
    const INT_PTR result = runSettingsDialog(instance, owner, HKEY_CURRENT_USER, saverSettingsKey);
    return result == -1 ? 1 : 0;
}

}  // namespace

bool runsAsScreenSaver(HINSTANCE instance) {
    char path[MAX_PATH + 1];
    const DWORD length = GetModuleFileNameA(instance, path, sizeof path);
    // A length equal to the buffer size means the path was cut off, so its last characters would
    // not be the real ending.
    if (length == 0 || length >= sizeof path) return false;
    return isScreenSaverPath(path);
}

int runScreenSaver(HINSTANCE instance, const char* commandLine) {
    programInstance = instance;
    const SaverCommand command = parseSaverCommand(commandLine);
    switch (command.mode) {
    case SaverMode::settings:
        return showSettings(instance, command);
    case SaverMode::fullScreen:
        return runFullScreenSaver(instance, readSaverSettings(HKEY_CURRENT_USER, saverSettingsKey));
    case SaverMode::preview:
        return runPreviewSaver(instance, windowFromNumber(command.window),
                               readSaverSettings(HKEY_CURRENT_USER, saverSettingsKey));
    case SaverMode::password:
        return 0;
    case SaverMode::invalid:
    default:
        return refuse(command);
    }
}
