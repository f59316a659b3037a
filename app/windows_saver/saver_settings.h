// The screen saver's one setting, kept in the registry, and the settings
// dialog (resource 104) that edits it.
#ifndef GLIMMORA_APP_WINDOWS_SAVER_SAVER_SETTINGS_H
#define GLIMMORA_APP_WINDOWS_SAVER_SAVER_SETTINGS_H

#include <windows.h>

// Where the settings live under HKEY_CURRENT_USER.
extern const char* const saverSettingsKey;
// The DWORD value that holds "Use Mirrors": 0 draws without mirrors.
extern const char* const useMirrorsValue;

// The dialog template and its check box.
const int settingsDialogId = 104;
const int useMirrorsCheckBoxId = 1001;

struct SaverSettings {
    bool useMirrors = true;
};

// Reads the settings under root\subKey. A missing key or value, and a value
// of another type than REG_DWORD or another size than four bytes, give the
// default; any non-zero DWORD means on.
SaverSettings readSaverSettings(HKEY root, const char* subKey);

// Stores the settings under root\subKey (made if missing) as a REG_DWORD of
// 0 or 1. False when the registry refused.
bool writeSaverSettings(HKEY root, const char* subKey, const SaverSettings& settings);

// Shows dialog 104 modal to owner (none when null), with the check box as
// read from root\subKey. OK stores the box's state there; Cancel, Escape and
// the close box leave the registry alone. Returns IDOK or IDCANCEL, or -1
// when the dialog could not be shown.
INT_PTR runSettingsDialog(HINSTANCE instance, HWND owner, HKEY root, const char* subKey);

#endif
