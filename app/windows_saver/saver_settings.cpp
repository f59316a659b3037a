/*
 * Keeps the saver's setting in the registry and runs the dialog that edits it. runSettingsDialog
 * passes the address of a SettingsPlace as the dialog's creation parameter; the dialog procedure
 * fills the check box from that key and writes it back on OK. Reading reports no errors, as the
 * default stands in for what cannot be read, while writing returns its failure so that the dialog
 * can tell the user.
 */
#include "app/windows_saver/saver_settings.h"

const char* const saverSettingsKey = "Software\\Glimmora";
const char* const useMirrorsValue = "UseMirrors";

namespace {

// Where the dialog keeps the key it edits between its messages.
struct SettingsPlace {
    HKEY root;
    const char* subKey;
};

const char* const saveFailedText = "The settings could not be saved in the registry.";

void showSettings(HWND dialog, const SettingsPlace& place) {
    const SaverSettings settings = readSaverSettings(place.root, place.subKey);
    CheckDlgButton(dialog, useMirrorsCheckBoxId, settings.useMirrors ? BST_CHECKED : BST_UNCHECKED);
}

void saveAndClose(HWND dialog, const SettingsPlace& place) {
    SaverSettings settings;
    settings.useMirrors = IsDlgButtonChecked(dialog, useMirrorsCheckBoxId) == BST_CHECKED;
    // On failure the dialog stays open with the box as the user left it, so OK can be tried again
    // or Cancel chosen.
    if (!writeSaverSettings(place.root, place.subKey, settings)) {
        char caption[64] = "";
        GetWindowTextA(dialog, caption, sizeof caption);
        MessageBoxA(dialog, saveFailedText, caption, MB_OK | MB_ICONWARNING);
        return;
    }
    EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK settingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        // Kept in the dialog's own storage, because a later WM_COMMAND does not carry this
        // pointer.
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        showSettings(dialog, *reinterpret_cast<const SettingsPlace*>(lParam));
        return TRUE;  // focus goes to the first control, the check box
    case WM_COMMAND: {
        // Null until WM_INITDIALOG has stored it, hence the test before saving.
        const SettingsPlace* place =
            reinterpret_cast<const SettingsPlace*>(GetWindowLongPtrA(dialog, DWLP_USER));
        switch (LOWORD(wParam)) {
        case IDOK:
            if (place) saveAndClose(dialog, *place);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
        }
    }
    default:
        return FALSE;
    }
}

}  // namespace

SaverSettings readSaverSettings(HKEY root, const char* subKey) {
    SaverSettings settings;
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return settings;
    DWORD type = REG_NONE;
    DWORD value = 0;
    // Goes in as the buffer's capacity and comes back as the size of the stored data. A shorter
    // value is caught by the size test below; a longer one already fails the query.
    DWORD size = sizeof value;
    const LONG status = RegQueryValueExA(key, useMirrorsValue, nullptr, &type,
                                         reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    if (status == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value)
        settings.useMirrors = value != 0;
    return settings;
}

bool writeSaverSettings(HKEY root, const char* subKey, const SaverSettings& settings) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(root, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return false;
    const DWORD value = settings.useMirrors ? 1 : 0;
    const LONG status = RegSetValueExA(key, useMirrorsValue, 0, REG_DWORD,
                                       reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

INT_PTR runSettingsDialog(HINSTANCE instance, HWND owner, HKEY root, const char* subKey) {
    // A local is enough: DialogBoxParamA returns only once the dialog has closed, so the pointer
    // stays valid for as long as the dialog's messages use it.
    SettingsPlace place = {root, subKey};
    return DialogBoxParamA(instance, MAKEINTRESOURCEA(settingsDialogId), owner, settingsDialogProc,
                           reinterpret_cast<LPARAM>(&place));
}
