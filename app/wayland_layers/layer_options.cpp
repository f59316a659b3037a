/*
 * Turns a command line into LayerOptions and turns LayerOptions back into the arguments of a
 * process that draws one output. Parsing goes over the words twice: once to learn whether --layer
 * is there, and only then to read the rest, with the scene's settings filled in the same object.
 * The argument list keeps to the same option names, so what figureProcessArguments writes has to
 * stay readable by parseLayerOptions.
 */
#include "app/wayland_layers/layer_options.h"

#include <cstdio>

#include "app/x11_hack/hack_options.h"

namespace {

// Nine significant digits bring any finite float back to the same value when it is read again, so
// the figure gets exactly the count its parent had.
std::string formatNumber(float value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(value));
    return text;
}

void readLayer(LayerOptions& options, const std::string& value) {
    if (value == "background" || value == "overlay") {
        options.overlay = value == "overlay";
        return;
    }
    // The layer is left as it was, so the warning names the one really in force.
    addOptionWarning(options, "--layer \"" + value +
                                  "\" is neither background nor overlay; using " +
                                  (options.overlay ? "overlay" : "background"));
}

}  // namespace

LayerOptions parseLayerOptions(const char* commandLine) {
    LayerOptions options;
    const std::vector<std::string> words = splitCommandLine(commandLine);
    // The whole line is searched first, so options standing before --layer count as well.
    for (const std::string& word : words) {
        OptionWord option;
        if (readOptionWord(word, option) && option.name == "layer") options.layerMode = true;
    }
    if (!options.layerMode) return options;
    readOptionWords(words, options,
                    [&](const std::string& name, const std::function<std::string()>& takeValue) {
                        // False tells readOptionWords that the name was not taken here; takeValue
                        // is called only for options that have a value.
                        if (name == "layer") {
                            readLayer(options, takeValue());
                        } else if (name == "output" || name == "draw-on") {
                            const std::string value = takeValue();
                            // An empty name leaves the field unchanged. While drawOn is empty,
                            // runWaylandLayers runs the parent and not a figure.
                            if (value.empty())
                                addOptionWarning(options, "--" + name +
                                                              " needs an output's name; using "
                                                              "every output");
                            else
                                (name == "output" ? options.output : options.drawOn) = value;
                        } else if (name == "exit-on-activity") {
                            options.exitOnActivity = true;
                        } else {
                            return false;
                        }
                        return true;
                    });
    return options;
}

// Both switches are written out whether on or off, so the figure does not depend on defaults.
// --layer must be among the words, since without it the parser ignores the others. --output is not
// passed on: --draw-on already names the one output.
std::vector<std::string> figureProcessArguments(const LayerOptions& options,
                                                const std::string& output) {
    std::vector<std::string> arguments = {"--layer", options.overlay ? "overlay" : "background",
                                          "--draw-on", output};
    if (options.exitOnActivity) arguments.push_back("--exit-on-activity");
    arguments.push_back(options.mirrors ? "--mirrors" : "--no-mirrors");
    arguments.push_back(options.glow ? "--glow" : "--no-glow");
    arguments.push_back("--reflections");
    arguments.push_back(formatNumber(options.reflections));
    return arguments;
}

HelpSection layerHelp() {
    HelpSection section{"On a Wayland desktop, on layer surfaces (one figure on every output):",
                        {{"--layer background", "a live wallpaper under the windows"},
                         {"--layer overlay", "a screen saver over everything, taking the keyboard"},
                         {"--output NAME", "only on the output NAME"},
                         {"--exit-on-activity", "end at the first key, pointer motion or button"}}};
    for (const HelpLine& line : sceneSettingsHelp()) section.lines.push_back(line);
    return section;
}
