#include "bench_run.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "render/frame_work.h"
#include "render/kaleidoscope.h"
#include "render/opengl.h"
#include "support/manual_clock.h"

namespace {

const int64_t benchSeedSeconds = 7;
const double secondsPerFrame = 1.0 / 30.0;

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

Frame readFrame(int width, int height) {
    Frame pixels(static_cast<size_t>(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

void applySettings(Kaleidoscope& scene, const BenchOptions& options) {
    scene.nbrReflections = options.reflections;
    scene.wedgeAngle = 360.0f / options.reflections;
    scene.glowOff = !options.glow;
    scene.mirrorsOff = !options.mirrors;
}

}  // namespace

PathCost renderFrames(const BenchOptions& options, FramePath path, const FrameSink& sink) {
    framePath = path;
    ManualClock::install(benchSeedSeconds);
    PathCost cost;
    {
        Kaleidoscope scene(options.width, options.height);
        applySettings(scene, options);
        frameWorkCounting = true;
        for (int frame = 0; frame < options.frames; ++frame) {
            ManualClock::setSeconds((frame + 1) * secondsPerFrame);
            frameWorkSeconds = 0;
            const auto start = std::chrono::steady_clock::now();
            scene.render(renderMirroredFlag);
            glFinish();
            cost.milliseconds.push_back(millisecondsSince(start));
            cost.cpuMilliseconds.push_back(frameWorkSeconds * 1000.0);
            if (sink) sink(frame, readFrame(options.width, options.height));
        }
        frameWorkCounting = false;
    }
    ManualClock::uninstall();
    framePath = FramePath::fast;
    return cost;
}

void FrameDifference::add(const Frame& a, const Frame& b) {
    const size_t count = std::min(a.size(), b.size());
    for (size_t i = 0; i < count; ++i) {
        const int difference = std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
        largest = std::max(largest, difference);
        total += difference;
    }
    channels += static_cast<long long>(count);
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}
