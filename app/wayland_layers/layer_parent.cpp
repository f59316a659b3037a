// The parent of the figure processes: it keeps the compositor's outputs
// (and draws nothing: it has no GL at all), starts one process for each
// output it is to cover and stops it when the output goes away, forwards
// SIGTERM and SIGINT to them, and collects their exit codes. One process per
// output keeps the scene's process-wide state to one figure and lets an
// output's fault end only its own figure.
#include <signal.h>
#include <spawn.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <descriptor_wait.h>
#include <layer_surfaces.h>

#include "app/wayland_layers/layer_options.h"
#include "app/wayland_layers/layer_run.h"

extern char** environ;

namespace {

// How long stopped figures get to end before they are killed: the whole
// program ends within a second of SIGTERM.
const auto stopGrace = std::chrono::milliseconds(400);
const char* const selfExecutable = "/proc/self/exe";
// A compositor may close an output's surfaces while it sets the output up
// (a new output taking its configured mode and scale): the figure is started
// again, this many times while the output stays.
const int restartsPerOutput = 5;

struct Figure {
    pid_t pid = 0;
    bool stopping = false;  // sent SIGTERM by the parent
};

struct Parent {
    LayerOptions options;
    std::map<std::string, Figure> figures;  // by output name
    // Outputs whose figure ended on its own: not started again until the
    // output goes away and comes back.
    std::set<std::string> finished;
    std::map<std::string, int> restarts;
    bool activitySeen = false;
};

bool covers(const Parent& parent, const std::string& output) {
    return parent.options.output.empty() || parent.options.output == output;
}

bool startFigure(Parent& parent, const std::string& output) {
    std::vector<std::string> words = figureProcessArguments(parent.options, output);
    std::vector<char*> argv;
    std::string self = "glimmora";
    argv.push_back(&self[0]);
    for (std::string& word : words) argv.push_back(&word[0]);
    argv.push_back(nullptr);
    // The figure takes the signals the parent holds for its signal
    // descriptor back to their defaults.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, handled;
    sigemptyset(&none);
    sigemptyset(&handled);
    sigaddset(&handled, SIGTERM);
    sigaddset(&handled, SIGINT);
    sigaddset(&handled, SIGCHLD);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &handled);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int failed =
        posix_spawn(&pid, selfExecutable, nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (failed) {
        std::fprintf(stderr, "glimmora: cannot start the figure of output %s\n", output.c_str());
        parent.finished.insert(output);
        return false;
    }
    parent.figures[output] = Figure{pid, false};
    return true;
}

void stopFigure(Figure& figure) {
    if (figure.stopping) return;
    kill(figure.pid, SIGTERM);
    figure.stopping = true;
}

// Starts the figures of outputs that have none and stops those whose
// output has gone.
void followOutputs(Parent& parent) {
    std::set<std::string> present;
    for (const platform::WaylandOutput& output : platform::waylandOutputs())
        if (covers(parent, output.name)) present.insert(output.name);
    for (auto& [name, figure] : parent.figures)
        if (!present.count(name)) stopFigure(figure);
    for (auto it = parent.finished.begin(); it != parent.finished.end();)
        it = present.count(*it) ? std::next(it) : parent.finished.erase(it);
    for (auto it = parent.restarts.begin(); it != parent.restarts.end();)
        it = present.count(it->first) ? std::next(it) : parent.restarts.erase(it);
    for (const std::string& name : present)
        if (!parent.figures.count(name) && !parent.finished.count(name)) startFigure(parent, name);
}

// Collects the figures that have ended. One that stopped by itself while
// the program exits on activity means the user is back; one whose surface
// the compositor closed is started again while its output is there.
void collectFigures(Parent& parent) {
    for (;;) {
        int status = 0;
        const pid_t pid = waitpid(-1, &status, WNOHANG);
        if (pid <= 0) return;
        for (auto it = parent.figures.begin(); it != parent.figures.end(); ++it) {
            if (it->second.pid != pid) continue;
            const bool asked = it->second.stopping;
            const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            if (!asked && code == figureStopped && parent.options.exitOnActivity)
                parent.activitySeen = true;
            const bool surfaceClosed =
                code == figureOutputGone && ++parent.restarts[it->first] <= restartsPerOutput;
            if (!asked && !surfaceClosed) parent.finished.insert(it->first);
            parent.figures.erase(it);
            break;
        }
    }
}

// Stops every figure and waits for them, killing those still there after
// the grace period.
void stopAllFigures(Parent& parent) {
    for (auto& entry : parent.figures) stopFigure(entry.second);
    const auto deadline = std::chrono::steady_clock::now() + stopGrace;
    while (!parent.figures.empty() && std::chrono::steady_clock::now() < deadline) {
        collectFigures(parent);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (auto& entry : parent.figures) kill(entry.second.pid, SIGKILL);
    while (!parent.figures.empty()) {
        int status = 0;
        const pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0) break;
        for (auto it = parent.figures.begin(); it != parent.figures.end(); ++it)
            if (it->second.pid == pid) {
                parent.figures.erase(it);
                break;
            }
    }
}

// The outputs' names in order, whatever order the compositor announced them
// in (sway 1.10 announces the newest first).
std::string outputList() {
    std::vector<std::string> names;
    for (const platform::WaylandOutput& output : platform::waylandOutputs())
        names.push_back(output.name);
    std::sort(names.begin(), names.end());
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
    return list.empty() ? "none" : list;
}

int openFailure(platform::WaylandOpening opening) {
    if (opening == platform::WaylandOpening::noLayerShell) {
        std::fprintf(stderr,
                     "Error: the Wayland compositor offers no layer surfaces "
                     "(zwlr_layer_shell_v1)\n");
    } else if (!std::getenv("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "Error: no Wayland display: WAYLAND_DISPLAY is not set\n");
    } else {
        std::fprintf(stderr, "Error: no Wayland compositor answers at WAYLAND_DISPLAY \"%s\"\n",
                     std::getenv("WAYLAND_DISPLAY"));
    }
    return 1;
}

// The signals come through a descriptor, so one poll waits for them and for
// the compositor.
int openSignalDescriptor() {
    sigset_t handled;
    sigemptyset(&handled);
    sigaddset(&handled, SIGTERM);
    sigaddset(&handled, SIGINT);
    sigaddset(&handled, SIGCHLD);
    sigprocmask(SIG_BLOCK, &handled, nullptr);
    return signalfd(-1, &handled, SFD_CLOEXEC | SFD_NONBLOCK);
}

// Reads the signals that came; true when one asks the program to stop.
bool stopSignalled(int descriptor) {
    bool stop = false;
    signalfd_siginfo info;
    while (read(descriptor, &info, sizeof(info)) == sizeof(info))
        if (info.ssi_signo == SIGTERM || info.ssi_signo == SIGINT) stop = true;
    return stop;
}

}  // namespace

int runLayerParent(const LayerOptions& options) {
    const platform::WaylandOpening opening = platform::openWayland();
    if (opening != platform::WaylandOpening::opened) return openFailure(opening);
    if (!options.output.empty()) {
        bool found = false;
        for (const platform::WaylandOutput& output : platform::waylandOutputs())
            found = found || output.name == options.output;
        if (!found) {
            std::fprintf(stderr, "Error: there is no output %s; the outputs are: %s\n",
                         options.output.c_str(), outputList().c_str());
            return 1;
        }
    }
    const int signals = openSignalDescriptor();
    if (signals < 0) {
        std::fprintf(stderr, "Error: cannot watch for signals\n");
        return 1;
    }
    Parent parent;
    parent.options = options;
    int exitCode = 0;
    // Read and dispatch, act on what the outputs are now, then wait: the
    // wait comes after the last look at the outputs, so no change read in
    // is left unacted on while it blocks.
    for (;;) {
        if (!platform::pumpWayland(0)) {
            std::fprintf(stderr, "Error: the Wayland compositor has gone away\n");
            exitCode = 1;
            break;
        }
        followOutputs(parent);
        const int waits[2] = {platform::waylandDescriptor(), signals};
        platform::waitForReadable(waits, nullptr, 2, -1);
        if (stopSignalled(signals)) break;
        collectFigures(parent);
        if (parent.activitySeen) break;
    }
    stopAllFigures(parent);
    close(signals);
    return exitCode;
}
