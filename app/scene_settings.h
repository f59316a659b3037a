// The scene's settings as every host of the scene takes them on its command
// line, and the option words they are written in: one or two leading dashes,
// the value as the next word or after '='.
//
//   --mirrors/--no-mirrors  mirrored halves of the wedges on or off
//   --glow/--no-glow        the glow pass on or off
//   --reflections N         fewestReflections to mostReflections (4 to 60);
//                           fractions draw a narrower last wedge, as the
//                           arrow keys make them
//
// A bad value leaves a warning naming it and the value used instead.
#ifndef GLIMMORA_APP_SCENE_SETTINGS_H
#define GLIMMORA_APP_SCENE_SETTINGS_H

#include <functional>
#include <string>
#include <vector>

#include "app/program_help.h"
#include "render/reflections.h"

struct FrameHost;
struct GlWindow;
struct Kaleidoscope;

struct SceneSettings {
    bool mirrors = true;
    bool glow = true;
    float reflections = defaultReflections;
    // One line for each word that was not understood or was out of range.
    std::vector<std::string> warnings;
};

// "--name=value", "-name" or "--name": the bare name, and the value when it
// came after '='.
struct OptionWord {
    std::string name;
    bool hasInlineValue = false;
    std::string inlineValue;
};

// False for a word that is no option (no leading dash, or nothing after it).
bool readOptionWord(const std::string& word, OptionWord& option);

// Reads the option when it is one of the scene's, asking takeValue for the
// value of one that needs it; false (and nothing read) for any other name.
bool readSceneSetting(const OptionWord& option, const std::function<std::string()>& takeValue,
                      SceneSettings& options);

// What a host reads of an option that is not the scene's: true when it knew
// the name; takeValue gives the value of one that needs it (after '=', or
// the next word).
using HostOptionReader =
    std::function<bool(const std::string& name, const std::function<std::string()>& takeValue)>;

// Reads the words in order: the scene's options into the settings, every
// other option through readHostOption. A word that is no option, and an
// option neither knows, leave a warning naming it.
void readOptionWords(const std::vector<std::string>& words, SceneSettings& options,
                     const HostOptionReader& readHostOption);

// Adds a warning line, prefixed with the program's name.
void addOptionWarning(SceneSettings& options, const std::string& line);

// The help's lines for the scene's settings, which every host takes.
std::vector<HelpLine> sceneSettingsHelp();

// The scene's starting settings from the options.
void applySceneSettings(Kaleidoscope& scene, const SceneSettings& options);

// For a host's window just made, its context current: a scene with the
// settings at the window's client size as it is now (a host may have
// resized it since it was measured), run by the frame loop the host
// describes, then released. True when the loop ended by WM_QUIT or a stop
// request (keepRunning cleared) rather than by the host's end.
bool runSceneInWindow(GlWindow& window, const SceneSettings& settings, const FrameHost& host);

#endif
