// Loaded into the program with LD_PRELOAD by tools/measure-fps.sh and
// tools/measure-layers.sh: counts the frames the program presents (SDL's
// swaps, and EGL's on Wayland layer surfaces) and keeps the count, as decimal
// text, at the start of the file GLIMMORA_FRAME_COUNT_FILE names, so that
// another process can read how many frames reached the window by any moment;
// "%p" in the name stands for the process id, so that each process of a
// program that draws with several keeps a count of its own. Without that
// variable it counts nothing and the program runs as ever. It also writes
// the frame rate the program paces itself to into GLIMMORA_FRAME_PACE_FILE,
// from the same header the program is built with, so the measurement names
// the target the program really had.
#include <EGL/egl.h>
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "render/frame_clock.h"

namespace {

using SwapWindow = void (*)(SDL_Window*);
using SwapSurface = EGLBoolean (*)(EGLDisplay, EGLSurface);

std::atomic<long> framesPresented{0};

int countFile() {
    static const int file = [] {
        const char* variable = std::getenv("GLIMMORA_FRAME_COUNT_FILE");
        if (!variable) return -1;
        std::string path = variable;
        const size_t process = path.find("%p");
        if (process != std::string::npos) path.replace(process, 2, std::to_string(getpid()));
        return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    }();
    return file;
}

// Written once, as the module is loaded.
__attribute__((constructor)) void writePace() {
    const char* path = std::getenv("GLIMMORA_FRAME_PACE_FILE");
    if (!path) return;
    if (FILE* file = std::fopen(path, "w")) {
        std::fprintf(file, "%d\n", targetFramesPerSecond);
        std::fclose(file);
    }
}

void countFrame() {
    const int file = countFile();
    if (file < 0) return;
    // Padded to a fixed width, so that a shorter count never leaves digits
    // of a longer one behind.
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%20ld\n", ++framesPresented);
    if (length > 0 && pwrite(file, text, static_cast<size_t>(length), 0) < 0) return;
}

}  // namespace

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
    static const SwapWindow next =
        reinterpret_cast<SwapWindow>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    if (next) next(window);
    countFrame();
}

extern "C" EGLBoolean eglSwapBuffers(EGLDisplay display, EGLSurface surface) {
    static const SwapSurface next =
        reinterpret_cast<SwapSurface>(dlsym(RTLD_NEXT, "eglSwapBuffers"));
    const EGLBoolean swapped = next ? next(display, surface) : EGL_FALSE;
    if (swapped) countFrame();
    return swapped;
}
