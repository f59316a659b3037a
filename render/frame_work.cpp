#include "render/frame_work.h"

#include <chrono>

bool frameWorkCounting = false;
double frameWorkSeconds = 0;

namespace {

long long nowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

FrameWorkSpan::FrameWorkSpan() : startNanoseconds(frameWorkCounting ? nowNanoseconds() : 0) {}

FrameWorkSpan::~FrameWorkSpan() {
    if (frameWorkCounting) frameWorkSeconds += (nowNanoseconds() - startNanoseconds) * 1e-9;
}
