/*
 * Turns command-line words into scene settings and runs a scene with them. readOptionWords splits
 * each word into a name and an optional value, offers it to the scene's settings first and then to
 * the host's reader, and collects warnings instead of stopping at a bad word. The finished
 * settings reach a scene through applySceneSettings, which runSceneInWindow calls before the frame
 * loop starts.
 */
#include "app/scene_settings.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <new>

#include "app/app_state.h"
#include "app/frame_driver.h"
#include "app/gl_window.h"
#include "render/kaleidoscope.h"

namespace {

const char* const programName = "glimmora";

std::string formatNumber(float value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

void readReflections(SceneSettings& options, const std::string& value) {
    // Built from the setting as it stands, so after an accepted --reflections 12 a later
    // unreadable value reports and keeps 12.
    const std::string used = "using " + formatNumber(options.reflections);
    const std::string range =
        formatNumber(fewestReflections) + " to " + formatNumber(mostReflections);
    if (value.empty()) {
        addOptionWarning(options, "--reflections needs a number from " + range + "; " + used);
        return;
    }
    // strtod does not clear errno on success, so a leftover ERANGE would reject a good number.
    errno = 0;
    char* end = nullptr;
    double number = std::strtod(value.c_str(), &end);
    // A partly read value such as 12x leaves end on the x, and text with no number leaves it at
    // the start. NaN has to be stopped here, since it would pass both range comparisons below.
    if (*end != '\0' || errno == ERANGE || !std::isfinite(number)) {
        addOptionWarning(options, "--reflections \"" + value + "\" is not a number; " + used);
        return;
    }
    if (number < fewestReflections || number > mostReflections) {
        float clamped = number < fewestReflections ? fewestReflections : mostReflections;
        addOptionWarning(options, "--reflections " + value + " is outside " + range + "; using " +
                                      formatNumber(clamped));
        options.reflections = clamped;
        return;
    }
    options.reflections = static_cast<float>(number);
}

}  // namespace

bool readOptionWord(const std::string& word, OptionWord& option) {
    if (word.size() < 2 || word[0] != '-') return false;
    // For --reflections=12, start is 2 and equals is 13, giving the name reflections and the value
    // 12. A bare -- yields an empty name and is refused at the end.
    size_t start = word[1] == '-' ? 2 : 1;
    size_t equals = word.find('=', start);
    option.name =
        word.substr(start, equals == std::string::npos ? std::string::npos : equals - start);
    if (equals != std::string::npos) {
        option.hasInlineValue = true;
        option.inlineValue = word.substr(equals + 1);
    }
    return !option.name.empty();
}

bool readSceneSetting(const OptionWord& option, const std::function<std::string()>& takeValue,
                      SceneSettings& options) {
    const std::string& name = option.name;
    if (name == "mirrors" || name == "no-mirrors") {
        options.mirrors = name == "mirrors";
    } else if (name == "glow" || name == "no-glow") {
        options.glow = name == "glow";
    } else if (name == "reflections") {
        readReflections(options, takeValue());
    } else {
        return false;
    }
    return true;
}

void addOptionWarning(SceneSettings& options, const std::string& line) {
    options.warnings.push_back(std::string(programName) + ": " + line);
}

void applySceneSettings(Kaleidoscope& scene, const SceneSettings& options) {
    // The scene's flags say off while the settings say on, so equal values mean they disagree and
    // a toggle is due.
    if (scene.mirrorsOff == options.mirrors) scene.toggleMirrors();
    if (scene.glowOff == options.glow) scene.toggleGlow();
    scene.nbrReflections = options.reflections;
    scene.wedgeAngle = wedgeAngleFor(options.reflections);
}

std::vector<HelpLine> sceneSettingsHelp() {
    const std::string reflections = formatNumber(fewestReflections) + " to " +
                                    formatNumber(mostReflections) + " reflections, default " +
                                    formatNumber(defaultReflections);
    return {{"--mirrors, --no-mirrors", "mirrored halves of the wedges on (default) or off"},
            {"--glow, --no-glow", "the glow on (default) or off"},
            {"--reflections N", reflections + "; fractions allowed"}};
}

void readOptionWords(const std::vector<std::string>& words, SceneSettings& options,
                     const HostOptionReader& readHostOption) {
    for (size_t index = 0; index < words.size(); ++index) {
        OptionWord option;
        if (!readOptionWord(words[index], option)) {
            addOptionWarning(options, "ignoring \"" + words[index] + "\": not an option");
            continue;
        }
        // Captures index by reference: taking the next word advances the loop past it, so a value
        // is not read again as an option. With no word left, the empty result makes
        // readReflections warn.
        const std::function<std::string()> takeValue = [&]() -> std::string {
            if (option.hasInlineValue) return option.inlineValue;
            if (index + 1 < words.size()) return words[++index];
            return std::string();
        };
        // Copied first, because takeValue may move index on to the value before the warning is
        // written.
        const std::string word = words[index];
        if (!readSceneSetting(option, takeValue, options) &&
            !readHostOption(option.name, takeValue))
            addOptionWarning(options, "ignoring unknown option \"" + word + "\"");
    }
}

bool runSceneInWindow(GlWindow& window, const SceneSettings& settings, const FrameHost& host) {
    RECT client = {0, 0, 0, 0};
    if (GetClientRect(window.windowHandle, &client)) {
        window.width = client.right - client.left;
        window.height = client.bottom - client.top;
    }
    window.scene = new (std::nothrow) Kaleidoscope(window.width, window.height);
    if (window.scene) applySceneSettings(*window.scene, settings);
    // keepRunning is tested after the loop returns, so a stop request that arrives while the
    // host's window is ending still counts as stopped.
    const bool stopped = runFrameLoop(window, host) == FrameLoopEnd::quit || !keepRunning;
    delete window.scene;
    window.scene = nullptr;
    return stopped;
}
