// The page's address, read in one place: every part of it comes from
// whoever sent the link, so each is bounded, and whatever is dropped gets
// one warning. Plain text handling, built and tested on Linux too.
//
// Parameters (the first of each name counts, names are case-sensitive):
//   still=SECONDS    a still: the scene seeded with that calendar second, on
//                    a clock of 1/30 s a frame; 1 to 18 decimal digits
//   keys=WORDS       for a still: keys pressed before its frame, words joined
//                    by commas, each a letter or digit or Left, Right, Up,
//                    Down, with an optional *COUNT of 0 to maxKeyRepeat
//   reflections=N    the reflection count, fewestReflections to
//                    mostReflections (clamped), reached with the keys
//   mirrors=0|1, glow=0|1   (also off/on, false/true, no/yes)
//   seed=S           the pattern's seed, 0 to 255 (a scene takes the
//                    calendar second modulo 256)
#ifndef GLIMMORA_APP_WEB_PAGE_ADDRESS_H
#define GLIMMORA_APP_WEB_PAGE_ADDRESS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The bounds. The query is read up to maxQueryLength characters (a
// parameter reaching past them is dropped); at most maxParameters
// parameters and maxKeyWords words of keys= are looked at; a word presses
// its key at most maxKeyRepeat times (enough to go from the fewest
// reflections to the most) and a still takes at most maxAddressKeys keys.
const size_t maxQueryLength = 2048;
const size_t maxParameters = 16;
const size_t maxKeyWords = 64;
const int maxKeyRepeat = 500;
const size_t maxAddressKeys = 2000;
const int largestSeed = 255;

// What the keys set, as the page shares it.
struct PageLook {
    bool hasReflections = false;
    float reflections = 0;
    bool hasMirrors = false;
    bool mirrors = true;
    bool hasGlow = false;
    bool glow = true;
    bool hasSeed = false;
    int seed = 0;
};

struct PageAddress {
    bool still = false;
    int64_t stillSeconds = 0;
    // Virtual keys for the still, in order.
    std::vector<int> keys;
    PageLook look;
    // One line for each thing dropped, clamped or ignored; at most about
    // maxParameters + maxKeyWords + 4 of them.
    std::vector<std::string> warnings;
};

// `query` is the address's search part, with or without its leading '?',
// percent-encoded as the browser gives it.
PageAddress parsePageAddress(const std::string& query);

// The keys that bring a new scene's reflections nearest to `target`: from
// the count a scene starts with, or from a digit's count, then arrows, the
// start chosen that lands nearest (the arrows step the count below
// reflectionsSteppedByCount and the wedge angle above it, so the counts
// reachable depend on where the arrows start). At most maxKeyRepeat + 1.
std::vector<int> reflectionKeys(float target);

// The keys that give a new scene the look: reflections, then M and S for
// mirrors and glow turned off. The seed is not a key.
std::vector<int> lookKeys(const PageLook& look);

// The share address's query, without '?': every part of the look, the
// count with up to three decimals (enough to tell the arrows' steps apart).
std::string lookQuery(float reflections, bool mirrors, bool glow, int seed);

#endif
