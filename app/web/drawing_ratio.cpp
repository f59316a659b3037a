#include "app/web/drawing_ratio.h"

#include <algorithm>
#include <cmath>

namespace {

const double stepsPerHalving = 4;  // of the ratio; two steps halve the pixels
const double windowMs = 1000;
const int windowLeastFrames = 4;
const int framesLeftOut = 2;
// Shares of the pace's rate.
const double slowShare = 0.85;
const double heldShare = 0.95;
const double haltingShare = 0.5;
const int slowWindowsToLower = 2;
const int shortWindowsToLower = 8;
const int mostStepsAtOnce = 4;
const int trialWindows = 2;
const int lastingWindows = 30;
const int firstRaiseWait = 4;
const int mostFailedRaises = 6;  // a wait of 256 windows

}  // namespace

DrawingRatio::DrawingRatio(double floorRatio) : floorRatio_(floorRatio) { restart(); }

double DrawingRatio::share() const { return std::exp2(-step_ / stepsPerHalving); }

int DrawingRatio::lowestStep(double deviceRatio) const {
    if (!(deviceRatio > floorRatio_)) return 0;
    // A ratio that lands on the floor within rounding is still at it.
    const double steps = stepsPerHalving * std::log2(deviceRatio / floorRatio_);
    return static_cast<int>(std::min(std::floor(steps + 1e-9), 1000.0));
}

void DrawingRatio::restart() {
    leftOut_ = framesLeftOut;
    windowFrames_ = 0;
}

bool DrawingRatio::frameDrawn(double startMs, double paceFps, double deviceRatio) {
    // A device with fewer pixels than before (a zoom, another monitor) may
    // have its floor above the step.
    const int lowest = lowestStep(deviceRatio);
    if (step_ > lowest) return changeStep(lowest);
    if (!(paceFps > 0)) return false;
    if (leftOut_ > 0) {
        --leftOut_;
        return false;
    }
    // The window closes with the first frame a second after its own; the
    // frame opens the next.
    if (windowFrames_ >= windowLeastFrames && startMs - windowStartMs_ >= windowMs) {
        const double rate = windowFrames_ * 1000 / (startMs - windowStartMs_);
        windowFrames_ = 0;
        if (closeWindow(rate, paceFps, deviceRatio)) return true;
    }
    if (windowFrames_ == 0) windowStartMs_ = startMs;
    ++windowFrames_;
    return false;
}

bool DrawingRatio::closeWindow(double rate, double paceFps, double deviceRatio) {
    lastRate_ = rate;
    slowWindows_ = rate < slowShare * paceFps ? slowWindows_ + 1 : 0;
    shortWindows_ = rate < heldShare * paceFps ? shortWindows_ + 1 : 0;
    heldWindows_ = rate >= heldShare * paceFps ? heldWindows_ + 1 : 0;
    if (raiseOpen_ && ++windowsSinceRaise_ >= lastingWindows) {
        raiseOpen_ = false;
        failedRaises_ = 0;
    }
    if (trialWindows_ > 0) {
        --trialWindows_;
        return heldWindows_ == 0 ? lower(1, deviceRatio) : false;
    }
    if (slowWindows_ >= slowWindowsToLower || (slowWindows_ > 0 && rate < haltingShare * paceFps) ||
        shortWindows_ >= shortWindowsToLower) {
        // Each step down takes the pixels by 2^(-1/2): the steps that bring
        // the rate to the pace if the time goes with the pixels.
        const double steps = std::ceil(2 * std::log2(paceFps / std::max(rate, 0.01)) - 1e-9);
        return lower(static_cast<int>(std::clamp(steps, 1.0, double(mostStepsAtOnce))),
                     deviceRatio);
    }
    if (step_ > 0 && heldWindows_ >= (firstRaiseWait << failedRaises_)) {
        trialWindows_ = trialWindows;
        windowsSinceRaise_ = 0;
        raiseOpen_ = true;
        return changeStep(step_ - 1);
    }
    return false;
}

bool DrawingRatio::lower(int steps, double deviceRatio) {
    const int target = std::min(step_ + steps, lowestStep(deviceRatio));
    if (target <= step_) return false;
    // Down again before the last raise lasted: that raise did not hold.
    if (raiseOpen_) {
        raiseOpen_ = false;
        trialWindows_ = 0;
        failedRaises_ = std::min(failedRaises_ + 1, mostFailedRaises);
    }
    return changeStep(target);
}

bool DrawingRatio::changeStep(int step) {
    step_ = step;
    slowWindows_ = shortWindows_ = heldWindows_ = 0;
    restart();
    return true;
}
