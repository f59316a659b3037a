/*
 * Reads the query of the page's address into a PageAddress, and turns a look back into key presses
 * or into a query. parsePageAddress splits and decodes the text and hands the first use of each
 * known name to readParameter, which checks the value and stores it. Input that cannot be used
 * adds a warning and leaves its setting as not given, so parsing goes on to a result whatever the
 * text holds. Conflicts between parameters are settled only after all of them are read. In the
 * other direction, lookKeys finds the presses that lead from the starting look to a wanted one,
 * and lookQuery writes a look in the form the parser reads.
 */
#include "app/web/page_address.h"

#include <windows.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "render/reflections.h"

namespace {

// A number's text is never longer than this; longer is not a number.
const size_t maxNumberLength = 24;
// Names and values quoted in a warning are cut to this many characters.
const size_t quotedLength = 40;

// Makes text from the address fit for a warning: what is not printable becomes '?', and 41
// characters show as the first 40 and three dots. The cast matters because isprint is undefined
// for negative char values.
std::string quoted(const std::string& text) {
    std::string shown;
    for (char c : text.substr(0, quotedLength))
        shown += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
    if (text.size() > quotedLength) shown += "...";
    return "'" + shown + "'";
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// As a form's fields are decoded: '+' is a space, %XX a byte, and a '%'
// not followed by two hex digits stands for itself.
std::string decoded(const std::string& text) {
    std::string plain;
    // One pass only, so decoded text is not decoded again: "%2541" gives "%41". The bound i + 2 <
    // size keeps both digits inside the text, and a "%4" at the end stays as it is.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            plain += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 &&
                   hexDigit(text[i + 2]) >= 0) {
            // For "%2C" this is 2 * 16 + 12 = 44, a comma.
            plain += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

// Decimal digits only, 1 to `most` of them.
bool allDigits(const std::string& text, size_t most) {
    if (text.empty() || text.size() > most) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// Takes the words in upper or lower case; when it returns false, `on` is unchanged. Lowering eight
// characters is enough, as the longest accepted word has five.
bool parseSwitch(const std::string& text, bool& on) {
    std::string lower;
    for (char c : text.substr(0, 8))
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (text.size() > 8) return false;
    if (lower == "1" || lower == "on" || lower == "true" || lower == "yes") {
        on = true;
        return true;
    }
    if (lower == "0" || lower == "off" || lower == "false" || lower == "no") {
        on = false;
        return true;
    }
    return false;
}

// The virtual key of one name of keys=, 0 for none.
int keyNamed(const std::string& name) {
    // The virtual key of a letter or digit is its upper case character code, so "m" and "M" both
    // give 77.
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return std::toupper(static_cast<unsigned char>(name[0]));
    static const struct {
        const char* name;
        int key;
    } named[] = {{"Left", VK_LEFT}, {"Right", VK_RIGHT}, {"Up", VK_UP}, {"Down", VK_DOWN}};
    // Arrow names must match in case too: "left" is no key.
    for (const auto& entry : named)
        if (name == entry.name) return entry.key;
    return 0;
}

// Reads a comma-separated list of words, each a key name with an optional *count, and appends the
// presses in order. Keys gathered before a limit is reached are kept.
void readKeys(const std::string& list, PageAddress& address) {
    size_t start = 0;
    size_t words = 0;
    bool full = false;
    // With <=, a trailing comma yields one last empty word; start then lies past the end and the
    // loop stops.
    while (!list.empty() && start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        // Empty and unknown words count as well, which bounds the work and the number of warnings.
        if (++words > maxKeyWords) {
            address.warnings.push_back("keys: more than " + std::to_string(maxKeyWords) +
                                       " words, the rest ignored");
            return;
        }
        std::string word = list.substr(start, end - start);
        // Moved on before the checks below, because their `continue` would otherwise read the same
        // word for ever.
        start = end + 1;
        int count = 1;
        const size_t star = word.find('*');
        if (star != std::string::npos) {
            const std::string repeat = word.substr(star + 1);
            word.resize(star);
            // Leading zeros are no reason to drop a word.
            const size_t firstDigit = repeat.find_first_not_of('0');
            // "Left*007" leaves "7", and "Left*000" leaves "0", which is valid and presses
            // nothing.
            const std::string significant =
                firstDigit == std::string::npos ? std::string("0") : repeat.substr(firstDigit);
            // Tests the count as written, not the shortened one: "Left*" has an empty count, for
            // which `significant` is "0".
            if (!allDigits(repeat, std::string::npos) || keyNamed(word) == 0) {
                address.warnings.push_back("keys: " + quoted(word + "*" + repeat) +
                                           " is no key and count, ignored");
                continue;
            }
            // The length is tested first, so atoi sees three digits at most and cannot overflow.
            if (significant.size() > 3 || std::atoi(significant.c_str()) > maxKeyRepeat) {
                address.warnings.push_back("keys: " + quoted(word + "*" + repeat) + " pressed " +
                                           std::to_string(maxKeyRepeat) +
                                           " times, the most a word may");
                count = maxKeyRepeat;
            } else {
                count = std::atoi(significant.c_str());
            }
        }
        const int key = keyNamed(word);
        if (key == 0) {
            // An empty word, as between two commas, is passed over without a warning.
            if (!word.empty() || star != std::string::npos)
                address.warnings.push_back("keys: unknown key " + quoted(word) + ", ignored");
            continue;
        }
        for (int i = 0; i < count; ++i) {
            // The limit holds for the whole list. `break` leaves only this word's presses, so
            // later words are still checked and can warn, while `full` keeps this warning to one.
            if (address.keys.size() == maxAddressKeys) {
                if (!full)
                    address.warnings.push_back("keys: more than " + std::to_string(maxAddressKeys) +
                                               " presses, the rest ignored");
                full = true;
                break;
            }
            address.keys.push_back(key);
        }
    }
}

// An optional sign, digits and at most one decimal point; no exponent, no
// hexadecimal, no infinity.
bool isDecimal(const std::string& text) {
    if (text.empty() || text.size() > maxNumberLength) return false;
    size_t digits = 0;
    size_t points = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.')
            ++points;
        else if (!(i == 0 && (c == '-' || c == '+')))
            return false;
    }
    // So "-.5" and "5." are numbers, while "." and "1e3" are not.
    return digits > 0 && points <= 1;
}

void readReflections(const std::string& value, PageAddress& address) {
    // strtof alone would also take exponents, hexadecimal and "inf", so it runs only on text that
    // isDecimal accepts.
    const float count = isDecimal(value) ? std::strtof(value.c_str(), nullptr) : 0;
    if (!isDecimal(value) || !std::isfinite(count)) {
        address.warnings.push_back("reflections: " + quoted(value) + " is no number, ignored");
        return;
    }
    address.look.hasReflections = true;
    address.look.reflections = count;
    // A count out of range still counts as given: it is moved to the nearer end, unlike text that
    // is no number, which is dropped.
    if (count < fewestReflections || count > mostReflections) {
        address.look.reflections = count < fewestReflections ? fewestReflections : mostReflections;
        // The value passed isDecimal, so it is at most 24 characters and two quotes here.
        char text[160];
        std::snprintf(text, sizeof text, "reflections: %s taken as %g, the range is %g to %g",
                      quoted(value).c_str(), address.look.reflections, fewestReflections,
                      mostReflections);
        address.warnings.push_back(text);
    }
}

// Expects a name from the parser's list of known ones. Each has flag is set only once its value
// has passed, so a refused value looks the same as an absent parameter.
void readParameter(const std::string& name, const std::string& value, PageAddress& address) {
    if (name == "still") {
        // Eighteen digits stay below 10^18, which a 64-bit integer holds, so strtoll cannot
        // overflow.
        if (!allDigits(value, 18)) {
            address.warnings.push_back("still: " + quoted(value) +
                                       " is no calendar second (1 to 18 digits), ignored");
            return;
        }
        address.still = true;
        address.stillSeconds = std::strtoll(value.c_str(), nullptr, 10);
    } else if (name == "keys") {
        readKeys(value, address);
    } else if (name == "reflections") {
        readReflections(value, address);
    } else if (name == "mirrors" || name == "glow") {
        bool on = true;
        if (!parseSwitch(value, on)) {
            address.warnings.push_back(name + ": " + quoted(value) +
                                       " is neither 0 nor 1, ignored");
            return;
        }
        if (name == "mirrors") {
            address.look.hasMirrors = true;
            address.look.mirrors = on;
        } else {
            address.look.hasGlow = true;
            address.look.glow = on;
        }
    } else if (name == "seed") {
        // No sign passes allDigits, so only the upper end needs a test; "007" is seed 7.
        if (!allDigits(value, 3) || std::atoi(value.c_str()) > largestSeed) {
            address.warnings.push_back("seed: " + quoted(value) + " is not 0 to " +
                                       std::to_string(largestSeed) + ", ignored");
            return;
        }
        address.look.hasSeed = true;
        address.look.seed = std::atoi(value.c_str());
    }
}

// The scene's own steps of the reflection count (render/reflections.h); the
// unit test presses the planned keys on a real scene.
struct Reflections {
    float count;
    float angle;
};

// Works on a copy, so reflectionKeys can look one press ahead and still keep the state it came
// from.
Reflections fewer(Reflections r) {
    fewerReflections(r.count, r.angle);
    return r;
}

Reflections more(Reflections r) {
    moreReflections(r.count, r.angle);
    return r;
}

}  // namespace

// Takes the query with or without its leading '?'.
PageAddress parsePageAddress(const std::string& query) {
    PageAddress address;
    size_t start = !query.empty() && query[0] == '?' ? 1 : 0;
    std::vector<std::string> seen;
    size_t parameters = 0;
    while (start < query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        // A parameter that crosses the limit is dropped whole, so no value is read cut short.
        if (end > maxQueryLength) {
            address.warnings.push_back("the address is longer than " +
                                       std::to_string(maxQueryLength) +
                                       " characters: the rest ignored");
            break;
        }
        const std::string piece = query.substr(start, end - start);
        start = end + 1;
        if (piece.empty()) continue;
        // Unknown and repeated parameters count too, but empty pieces, as in "a&&b", do not.
        if (++parameters > maxParameters) {
            address.warnings.push_back("more than " + std::to_string(maxParameters) +
                                       " parameters: the rest ignored");
            break;
        }
        const size_t equals = piece.find('=');
        // Decoding comes after the split, so an encoded '&' or '=' stays part of its name or
        // value. A piece without '=' has an empty value, and the first '=' ends the name.
        const std::string name = decoded(piece.substr(0, equals));
        const std::string value =
            equals == std::string::npos ? std::string() : decoded(piece.substr(equals + 1));
        static const char* const known[] = {"still",   "keys", "reflections",
                                            "mirrors", "glow", "seed"};
        bool isKnown = false;
        for (const char* candidate : known) isKnown = isKnown || name == candidate;
        if (!isKnown) {
            address.warnings.push_back("unknown parameter " + quoted(name) + " ignored");
            continue;
        }
        bool repeated = false;
        for (const std::string& before : seen) repeated = repeated || before == name;
        if (repeated) {
            address.warnings.push_back(name + " given again: only the first is taken");
            continue;
        }
        // Noted before the value is checked: in "glow=x&glow=0" the first is refused and the
        // second is still a repeat, so glow stays unset.
        seen.push_back(name);
        readParameter(name, value, address);
    }
    // Parameters may come in any order, so these two rules have to wait for the end of the loop.
    if (address.still && address.look.hasSeed) {
        address.warnings.push_back("seed: a still takes its seed from still=, ignored");
        address.look.hasSeed = false;
    }
    if (!address.still && !address.keys.empty()) {
        address.warnings.push_back("keys: only for a still (still=SECONDS), ignored");
        address.keys.clear();
    }
    return address;
}

// Finds the presses that bring a scene at its default count nearest to the target. It tries nine
// starts, the default itself and the digit keys 1 to 8, and walks from each with one arrow key. An
// empty result means that no press gets nearer.
std::vector<int> reflectionKeys(float target) {
    const Reflections initial{defaultReflections, wedgeAngleFor(defaultReflections)};
    std::vector<int> best;
    float bestDistance = INFINITY;
    for (int digit = 0; digit <= 8; ++digit) {
        std::vector<int> keys;
        Reflections at = initial;
        if (digit > 0) {
            keys.push_back('0' + digit);
            // '1' is code 49, so it gives 2 * 49 - 93 = 5, and '8' gives 19: the odd counts from 5
            // to 19. For a target of 7 the single key '2' is exact.
            at.count = static_cast<float>(2 * ('0' + digit) - 93);
            at.angle = wedgeAngleFor(at.count);
        }
        const bool up = target > at.count;
        for (int press = 0; press < maxKeyRepeat; ++press) {
            const Reflections next = up ? more(at) : fewer(at);
            // Stops when a press would pass the target to a point no nearer, and also when it no
            // longer changes the count.
            if (std::fabs(next.count - target) >= std::fabs(at.count - target)) break;
            at = next;
            keys.push_back(up ? VK_RIGHT : VK_LEFT);
        }
        // Starts that land as near (float rounding apart) take fewer keys.
        const float distance = std::fabs(at.count - target);
        // The first start always wins against the infinite distance; on equal distance and length
        // the earlier start stays.
        if (distance < bestDistance - 1e-5f ||
            (distance < bestDistance + 1e-5f && keys.size() < best.size())) {
            best = keys;
            bestDistance = distance;
        }
    }
    return best;
}

// M and S are pressed only for a switch that is to be off, which relies on the scene starting with
// both on.
std::vector<int> lookKeys(const PageLook& look) {
    std::vector<int> keys;
    if (look.hasReflections) keys = reflectionKeys(look.reflections);
    if (look.hasMirrors && !look.mirrors) keys.push_back('M');
    if (look.hasGlow && !look.glow) keys.push_back('S');
    return keys;
}

std::string lookQuery(float reflections, bool mirrors, bool glow, int seed) {
    char count[32];
    // Three decimals, then trimmed: "7.250" becomes "7.25".
    std::snprintf(count, sizeof count, "%.3f", reflections);
    std::string text = count;
    while (text.back() == '0') text.pop_back();
    // Comes after the zeros: "10.000" is first cut to "10.", where the point protects the zero of
    // the ten, and then to "10".
    if (text.back() == '.') text.pop_back();
    return "reflections=" + text + "&mirrors=" + (mirrors ? "1" : "0") +
           "&glow=" + (glow ? "1" : "0") + "&seed=" + std::to_string(seed);
}
