// The page's address: what each parameter gives, what a hostile address is
// cut down to (one warning for each thing dropped), and the look's keys
// pressed on a real scene.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/web/page_address.h"
#include "support/scene_fixture.h"

namespace {

// Parentheses choose the constructor that takes a count and a value; braces would ask for a list
// of two numbers.
std::vector<int> repeated(int key, size_t times) { return std::vector<int>(times, key); }

}  // namespace

// The leading question mark is optional; other tests leave it out. Keys keep their written order
// and a count unrolls in place, so four words become eight presses: 2, T, five Rights, P.
TEST(PageAddressTest, TheGallerysStillWithItsKeys) {
    const PageAddress address = parsePageAddress("?still=7&keys=2,T,Right*5,P");
    EXPECT_TRUE(address.warnings.empty());
    EXPECT_TRUE(address.still);
    EXPECT_EQ(address.stillSeconds, 7);
    std::vector<int> expected = {'2', 'T'};
    for (int i = 0; i < 5; ++i) expected.push_back(VK_RIGHT);
    expected.push_back('P');
    EXPECT_EQ(address.keys, expected);
}

// A look needs no still. Each part has its own has-flag, which tells a part given as off, like
// mirrors=0, from one not given at all.
TEST(PageAddressTest, ALookWithItsFourParts) {
    const PageAddress address = parsePageAddress("reflections=7.5&mirrors=0&glow=off&seed=200");
    EXPECT_TRUE(address.warnings.empty());
    EXPECT_FALSE(address.still);
    EXPECT_TRUE(address.look.hasReflections);
    EXPECT_FLOAT_EQ(address.look.reflections, 7.5f);
    EXPECT_TRUE(address.look.hasMirrors);
    EXPECT_FALSE(address.look.mirrors);
    EXPECT_TRUE(address.look.hasGlow);
    EXPECT_FALSE(address.look.glow);
    EXPECT_TRUE(address.look.hasSeed);
    EXPECT_EQ(address.look.seed, 200);
}

// The first parameter decodes to still=7. In the second, %2A becomes the star and the plus a
// space, so the one word is dropped with the one warning.
TEST(PageAddressTest, PercentEncodingAndPlusAreDecoded) {
    const PageAddress address = parsePageAddress("%73till=%37&keys=Left%2ARight+");
    // "Left*Right " is a word whose count is no number.
    EXPECT_TRUE(address.still);
    EXPECT_EQ(address.stillSeconds, 7);
    EXPECT_TRUE(address.keys.empty());
    EXPECT_EQ(address.warnings.size(), 1u);
}

// Each hostile address: what is left of it, and exactly one warning for
// each thing it drops or changes.
struct HostileCase {
    std::string query;
    // Compared exactly, so a second warning for the same fault fails as well as a missing one.
    size_t warnings;
    // Presses after the counts are unrolled, not words: Left*0005 is one word and five keys.
    size_t keys;
    bool still;
};

TEST(PageAddressTest, HostileAddressesAreBoundedWithAWarningEach) {
    const std::string longValue(5000, '7');
    const std::string manyWords = [] {
        std::string words = "still=7&keys=";
        for (int i = 0; i < 200; ++i) words += "Right,";
        return words;
    }();
    // The names x0 to x99 are all unknown. The expected maxParameters + 1 warnings are one for
    // each parameter read and a single one for the rest.
    const std::string manyParameters = [] {
        std::string query;
        for (int i = 0; i < 100; ++i) query += "x" + std::to_string(i) + "=1&";
        return query;
    }();
    // 3010 characters with the still at the front, so cutting the end off leaves the still in
    // force.
    const std::string longName = std::string("still=7&") + std::string(3000, 'a') + "=1";
    // Asks for 2500 presses in five words. One warning is expected in all, so 500 must itself be
    // an allowed count, and only the total goes over its bound.
    const std::string tooManyPresses = [] {
        std::string words = "still=7&keys=";
        for (int i = 0; i < 5; ++i) words += "Right*500,";
        return words;
    }();
    // Counts too large are cut to maxKeyRepeat, while negative or unreadable ones drop their word
    // and spare the words beside it. Empty words pass silently. Keys need a valid still:
    // "still=seven&keys=M" warns twice, once for the still and once for the keys lost with it.
    const std::vector<std::pair<std::string, HostileCase>> cases = {
        {"huge count", {"still=7&keys=Right*2000000000", 1, size_t(maxKeyRepeat), true}},
        {"count beyond 64 bits",
         {"still=7&keys=Left*99999999999999999999999", 1, size_t(maxKeyRepeat), true}},
        {"count with leading zeros", {"still=7&keys=Left*0005", 0, 5, true}},
        {"negative count", {"still=7&keys=Right*-3", 1, 0, true}},
        {"count not a number", {"still=7&keys=Right*x,M", 1, 1, true}},
        {"unknown key", {"still=7&keys=Escape,Home,M", 2, 1, true}},
        {"empty words", {"still=7&keys=,,M,,", 0, 1, true}},
        {"too many presses", {tooManyPresses, 1, maxAddressKeys, true}},
        {"too many words", {manyWords, 1, maxKeyWords, true}},
        {"negative still", {"still=-7", 1, 0, false}},
        {"still not a number", {"still=seven&keys=M", 2, 0, false}},
        {"very long still", {"still=" + longValue, 1, 0, false}},
        {"repeated still", {"still=7&still=8&keys=M&keys=S", 2, 1, true}},
        {"keys without a still", {"keys=Right*5", 1, 0, false}},
        {"unknown parameters", {"colour=red&still=7&size=huge", 2, 0, true}},
        {"too many parameters", {manyParameters, maxParameters + 1, 0, false}},
        {"longer than the bound", {longName, 1, 0, true}},
        {"seed beside a still", {"still=7&seed=9", 1, 0, true}},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.first);
        const HostileCase& c = entry.second;
        const PageAddress address = parsePageAddress(c.query);
        EXPECT_EQ(address.warnings.size(), c.warnings);
        EXPECT_EQ(address.keys.size(), c.keys);
        EXPECT_EQ(address.still, c.still);
    }
}

// A plain number outside the range is clamped for reflections, so 1000 gives 60 and -5 gives 4,
// but dropped for the seed, where 256 leaves none. Other spellings such as 1e9, inf or 0x20 are
// dropped, not clamped. A seed with a leading zero is refused too, unlike a key's count.
TEST(PageAddressTest, LookValuesOutOfRangeAreClampedOrDropped) {
    struct Case {
        const char* query;
        bool hasReflections;
        float reflections;
        bool hasSeed;
        int seed;
    };
    const Case cases[] = {
        {"reflections=1000", true, 60.0f, false, 0},
        {"reflections=-5", true, 4.0f, false, 0},
        {"reflections=1e9", false, 0, false, 0},
        {"reflections=inf", false, 0, false, 0},
        {"reflections=nan", false, 0, false, 0},
        {"reflections=0x20", false, 0, false, 0},
        {"reflections=7..5", false, 0, false, 0},
        {"reflections=", false, 0, false, 0},
        {"seed=256", false, 0, false, 0},
        {"seed=-1", false, 0, false, 0},
        {"seed=1.5", false, 0, false, 0},
        {"seed=0255", false, 0, false, 0},
        {"seed=255", false, 0, true, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const PageAddress address = parsePageAddress(c.query);
        EXPECT_EQ(address.look.hasReflections, c.hasReflections);
        // The zeros in rows with a false flag are fillers and are not compared.
        if (c.hasReflections) {
            EXPECT_EQ(address.look.reflections, c.reflections);
        }
        EXPECT_EQ(address.look.hasSeed, c.hasSeed);
        if (c.hasSeed) {
            EXPECT_EQ(address.look.seed, c.seed);
        }
        // Only a value inside its range passes without a word.
        EXPECT_EQ(address.warnings.size(), c.hasSeed ? 0u : 1u);
    }
    // TRUE in capitals counts as on; the one warning is for "maybe", which leaves mirrors unset.
    const PageAddress switches = parsePageAddress("mirrors=maybe&glow=TRUE");
    EXPECT_FALSE(switches.look.hasMirrors);
    EXPECT_TRUE(switches.look.hasGlow);
    EXPECT_TRUE(switches.look.glow);
    EXPECT_EQ(switches.warnings.size(), 1u);
}

TEST(PageAddressTest, TheShareQueryReadsBackAsTheSameLook) {
    const std::string query = lookQuery(12.0574f, false, true, 42);
    EXPECT_EQ(query, "reflections=12.057&mirrors=0&glow=1&seed=42");
    const PageAddress address = parsePageAddress(query);
    EXPECT_TRUE(address.warnings.empty());
    EXPECT_NEAR(address.look.reflections, 12.057f, 1e-6);
    EXPECT_FALSE(address.look.mirrors);
    EXPECT_TRUE(address.look.glow);
    EXPECT_EQ(address.look.seed, 42);
    EXPECT_EQ(lookQuery(10.0f, true, true, 0), "reflections=10&mirrors=1&glow=1&seed=0");
}

// Only a switch that is off gets a key, M for mirrors and S for glow, in that order. Glow that is
// on adds nothing, so the first list holds M alone.
TEST(PageAddressTest, TheLookTurnsMirrorsAndGlowOffWithTheirKeys) {
    PageLook look;
    look.hasMirrors = look.hasGlow = true;
    look.mirrors = false;
    look.glow = true;
    EXPECT_EQ(lookKeys(look), std::vector<int>{'M'});
    look.glow = false;
    EXPECT_EQ(lookKeys(look), (std::vector<int>{'M', 'S'}));
}

// The planned keys pressed on a real scene land on the count the share
// address names, wherever on the arrows' steps the sharer's count lay.
namespace {

// The count a new scene has after the keys; NaN without GL.
float countAfter(const std::vector<int>& keys) {
    // A new scene for each call, so every list of keys starts from the same count and nothing
    // carries over from the call before.
    SceneFixture fixture(32, 32);
    if (!fixture.gl.ok()) return NAN;
    for (int key : keys) fixture.scene->handleKey(key);
    return fixture.scene->nbrReflections;
}

}  // namespace

// The sharer's keys give a count, which goes through lookQuery, parsePageAddress and
// reflectionKeys, and the resulting keys are pressed on a second new scene. The two counts must
// agree, though the two lists of keys may differ.
TEST(ReflectionKeysOnAScene, ASharedCountIsReachedAgain) {
    // How sharers get their counts: arrows from the start, digits, digits
    // and arrows on either side of twelve.
    const std::vector<std::vector<int>> sharers = {
        {},
        repeated(VK_LEFT, 25),
        repeated(VK_LEFT, 60),
        repeated(VK_RIGHT, 125),
        repeated(VK_RIGHT, 188),
        {'2', VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT},
        {'8', VK_RIGHT, VK_RIGHT, VK_RIGHT},
        {'6', VK_LEFT, VK_LEFT},
        {'5', VK_LEFT, VK_LEFT, VK_LEFT, VK_LEFT, VK_LEFT, VK_LEFT, VK_LEFT},
    };
    for (const std::vector<int>& sharer : sharers) {
        const float shared = countAfter(sharer);
        // Stops before a NaN count is written into an address.
        ASSERT_FALSE(std::isnan(shared)) << "no GL context";
        SCOPED_TRACE(shared);
        const PageAddress address = parsePageAddress(lookQuery(shared, true, true, 7));
        // The address may be off by up to 0.0005 from its three decimals, more than the comparison
        // below allows: about 0.00012 at a count of 12. So the keys must lead back to the sharer's
        // step itself.
        const std::vector<int> keys = reflectionKeys(address.look.reflections);
        // The one extra leaves room for a digit before a full run of arrows.
        EXPECT_LE(keys.size(), size_t(maxKeyRepeat) + 1);
        // Float rounding apart: the same step of the same path.
        EXPECT_NEAR(countAfter(keys), shared, 1e-5f * shared);
    }
}

TEST(ReflectionKeysOnAScene, ACountBetweenStepsLandsOnTheNearest) {
    EXPECT_NEAR(countAfter(reflectionKeys(7.53f)), 7.5f, 1e-4);
    EXPECT_NEAR(countAfter(reflectionKeys(7.56f)), 7.6f, 1e-4);
    EXPECT_EQ(countAfter(reflectionKeys(60.0f)), 60.0f);
    EXPECT_EQ(countAfter(reflectionKeys(4.0f)), 4.0f);
    EXPECT_TRUE(reflectionKeys(10.0f).empty());
    EXPECT_EQ(reflectionKeys(9.0f), std::vector<int>{'3'});
}
