/*
 * Times a scope from steady clock readings at construction and destruction.
 */
#include "render/frame_work.h"

#include <chrono>

namespace {

long long nowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// The member work must be declared first, as startNanoseconds tests it; null skips both clock
// readings.
FrameWorkSpan::FrameWorkSpan(FrameWork* work_)
    : work(work_ && work_->counting ? work_ : nullptr),
      startNanoseconds(work ? nowNanoseconds() : 0) {}

FrameWorkSpan::~FrameWorkSpan() {
    if (work) work->seconds += (nowNanoseconds() - startNanoseconds) * 1e-9;
}
