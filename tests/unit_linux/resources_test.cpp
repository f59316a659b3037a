/*
 * Reads the mask images built into the executable through the Win32 resource calls and compares
 * them with the files in GLIMMORA_RESOURCES. A lookup goes from FindResourceA to SizeofResource
 * and LoadResource, and then to LockResource for the bytes. The remaining tests cover names and
 * types that must not be found, and what the later calls answer for a resource that is null.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include "support/jpeg_reference.h"

namespace {

// A resource name to ask for, and the file whose bytes it must hold.
struct EmbeddedMask {
    const char* name;
    const char* file;
};

const EmbeddedMask embeddedMasks[] = {{"JPEG_DISCS_MASK", "discs_mask.jpg"},
                                      {"LOGO_MASK", "logo_mask.jpg"}};

// Resource names are looked up as Win32 does, without regard to case.
const EmbeddedMask spelledDifferently[] = {{"jpeg_discs_mask", "discs_mask.jpg"},
                                           {"Logo_Mask", "logo_mask.jpg"}};

}  // namespace

class EmbeddedMaskResource : public testing::TestWithParam<EmbeddedMask> {};

TEST_P(EmbeddedMaskResource, HoldsTheBytesOfItsFileWhateverTheWorkingDirectory) {
    const std::vector<unsigned char> expected =
        wholeFile(std::string(GLIMMORA_RESOURCES) + "/" + GetParam().file);
    ASSERT_FALSE(expected.empty());
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    // From the root directory a lookup that opened the image by a relative path would fail, so
    // success shows that the bytes come from the program itself.
    ASSERT_EQ(chdir("/"), 0);

    HRSRC resource = FindResourceA(nullptr, GetParam().name, RT_RCDATA);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(SizeofResource(nullptr, resource), expected.size());
    HGLOBAL loaded = LoadResource(nullptr, resource);
    ASSERT_NE(loaded, nullptr);
    const void* bytes = LockResource(loaded);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::memcmp(bytes, expected.data(), expected.size()), 0);
    ASSERT_EQ(chdir(saved), 0);
}

// The same test runs over both tables: once with the names as registered and once with their case
// changed.
INSTANTIATE_TEST_SUITE_P(ByName, EmbeddedMaskResource, testing::ValuesIn(embeddedMasks));
INSTANTIATE_TEST_SUITE_P(AnyCase, EmbeddedMaskResource, testing::ValuesIn(spelledDifferently));

TEST(EmbeddedResources, UnknownNamesAreNotFound) {
    // Near misses: one character too many, a name cut short, the file's name in place of the
    // resource's, and numbers in place of names.
    const LPCSTR unknown[] = {"NO_SUCH_MASK",        "",
                              "JPEG_DISCS_MASK_",    "JPEG_DISCS",
                              "discs_mask.jpg",      MAKEINTRESOURCEA(1),
                              MAKEINTRESOURCEA(104), nullptr};
    for (LPCSTR name : unknown) {
        // A numeric name is a small integer held in the pointer and must not be read as text, so
        // it is printed as a number: 104 becomes #104, and null becomes #0.
        EXPECT_EQ(FindResourceA(nullptr, name, RT_RCDATA), nullptr)
            << (IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<UINT_PTR>(name))
                                     : std::string(name));
    }
}

// The name is a real one, so only the type can make the lookup fail. RT_RCDATA is the integer 10,
// which neither string stands for.
TEST(EmbeddedResources, OnlyRcdataIsAnswered) {
    // Cursor, bitmap, icon, string, icon group, and RCDATA spelled as a string.
    const LPCSTR otherTypes[] = {MAKEINTRESOURCEA(1),
                                 MAKEINTRESOURCEA(2),
                                 MAKEINTRESOURCEA(3),
                                 MAKEINTRESOURCEA(6),
                                 MAKEINTRESOURCEA(14),
                                 "RCDATA",
                                 "10",
                                 nullptr};
    for (LPCSTR type : otherTypes) {
        EXPECT_EQ(FindResourceA(nullptr, "JPEG_DISCS_MASK", type), nullptr)
            << (IS_INTRESOURCE(type) ? "#" + std::to_string(reinterpret_cast<UINT_PTR>(type))
                                     : std::string(type));
    }
}

// A failed lookup's null passes through the later calls as 0 or null.
TEST(EmbeddedResources, AMissingResourceHasNoSizeAndNoBytes) {
    EXPECT_EQ(SizeofResource(nullptr, nullptr), 0u);
    EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
    EXPECT_EQ(LockResource(nullptr), nullptr);
}
