// The screen saver's registry setting, read and written through the real
// registry (a key of the tests' own under HKEY_CURRENT_USER): what counts as
// a stored value and what falls back to the default.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <ostream>
#include <vector>

#include "app/windows_saver/saver_settings.h"

namespace {

// Every test shares this one key, so they must not run at the same time for one user. The fixture
// deletes it around each test, store() plants raw values for readSaverSettings to judge, and
// storedDword() looks at what writeSaverSettings left without going through the reader.
const char* const testKey = "Software\\Glimmora\\SettingsTest";

struct StoredValue {
    const char* what;
    DWORD type;
    std::vector<BYTE> bytes;
    bool useMirrors;  // what reading it must give
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StoredValue; a failing case then shows its label.
void PrintTo(const StoredValue& value, std::ostream* out) { *out << value.what; }

std::vector<BYTE> dwordBytes(DWORD value) {
    std::vector<BYTE> bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

// Only a REG_DWORD of exactly four bytes counts: 0 gives false, and 1 or 7 gives true. The damaged
// entries are mostly zeros yet expect true, so a reader that skipped the type or size check would
// return false and fail.
const StoredValue storedValues[] = {
    {"DWORD 0", REG_DWORD, dwordBytes(0), false},
    {"DWORD 1", REG_DWORD, dwordBytes(1), true},
    {"DWORD 7", REG_DWORD, dwordBytes(7), true},
    {"DWORD of two bytes", REG_DWORD, {0, 0}, true},
    {"DWORD of eight bytes", REG_DWORD, {0, 0, 0, 0, 0, 0, 0, 0}, true},
    {"empty DWORD", REG_DWORD, {}, true},
    {"string \"0\"", REG_SZ, {'0', 0}, true},
    {"binary of four zero bytes", REG_BINARY, {0, 0, 0, 0}, true},
    {"QWORD 0", REG_QWORD, {0, 0, 0, 0, 0, 0, 0, 0}, true},
    {"big-endian DWORD 0", REG_DWORD_BIG_ENDIAN, dwordBytes(0), true},
};

class SaverSettingsKey : public testing::Test {
protected:
    // The result is ignored because the key is normally absent here; a leftover from an aborted
    // run is removed.
    void SetUp() override { RegDeleteKeyA(HKEY_CURRENT_USER, testKey); }
    void TearDown() override { RegDeleteKeyA(HKEY_CURRENT_USER, testKey); }

    void store(DWORD type, const std::vector<BYTE>& bytes) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, testKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        // The status is held until the key is closed, since a failing ASSERT returns from store()
        // at once.
        const LONG status =
            RegSetValueExA(key, useMirrorsValue, 0, type, bytes.empty() ? nullptr : bytes.data(),
                           static_cast<DWORD>(bytes.size()));
        RegCloseKey(key);
        ASSERT_EQ(status, ERROR_SUCCESS);
    }

    // The stored value's type and DWORD, or false when there is none.
    bool storedDword(DWORD& type, DWORD& value, DWORD& size) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, testKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
            return false;
        // Goes in as the buffer's capacity and comes back as the stored byte count; a value longer
        // than four bytes makes the query fail, giving false.
        size = sizeof value;
        const LONG status = RegQueryValueExA(key, useMirrorsValue, nullptr, &type,
                                             reinterpret_cast<BYTE*>(&value), &size);
        RegCloseKey(key);
        return status == ERROR_SUCCESS;
    }
};

class SaverSettingsStoredValue : public SaverSettingsKey,
                                 public testing::WithParamInterface<StoredValue> {};

}  // namespace

TEST_P(SaverSettingsStoredValue, ReadsAsStoredOrAsTheDefaultWhenDamaged) {
    store(GetParam().type, GetParam().bytes);
    EXPECT_EQ(readSaverSettings(HKEY_CURRENT_USER, testKey).useMirrors, GetParam().useMirrors);
}

INSTANTIATE_TEST_SUITE_P(Values, SaverSettingsStoredValue, testing::ValuesIn(storedValues));

TEST_F(SaverSettingsKey, MissingKeyOrValueGivesMirrors) {
    EXPECT_TRUE(readSaverSettings(HKEY_CURRENT_USER, testKey).useMirrors);
    // Creates the key again, so that deleting the value below leaves an existing key without it,
    // the second case.
    store(REG_DWORD, dwordBytes(0));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, testKey, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteValueA(key, useMirrorsValue), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_TRUE(readSaverSettings(HKEY_CURRENT_USER, testKey).useMirrors);
}

TEST_F(SaverSettingsKey, WritingStoresADwordOfZeroOrOneThatReadsBack) {
    // Starts with false because true is also the default, then changes the value in both
    // directions over an existing one.
    for (bool useMirrors : {false, true, false}) {
        SaverSettings settings;
        settings.useMirrors = useMirrors;
        ASSERT_TRUE(writeSaverSettings(HKEY_CURRENT_USER, testKey, settings));
        // Starting values that no correct write produces, so the checks cannot pass on untouched
        // variables.
        DWORD type = REG_NONE, value = 99, size = 0;
        ASSERT_TRUE(storedDword(type, value, size));
        EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
        EXPECT_EQ(size, sizeof(DWORD));
        EXPECT_EQ(value, useMirrors ? 1u : 0u);
        EXPECT_EQ(readSaverSettings(HKEY_CURRENT_USER, testKey).useMirrors, useMirrors);
    }
}

TEST_F(SaverSettingsKey, WritingMendsADamagedValue) {
    store(REG_SZ, {'y', 'e', 's', 0});
    SaverSettings settings;
    // The planted string would read as true, so false shows that both type and data were replaced.
    settings.useMirrors = false;
    ASSERT_TRUE(writeSaverSettings(HKEY_CURRENT_USER, testKey, settings));
    EXPECT_FALSE(readSaverSettings(HKEY_CURRENT_USER, testKey).useMirrors);
}
