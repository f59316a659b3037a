// How many pixels the page draws, decided from its own frames: a device
// that cannot draw the scene's pace at all of its pixels draws fewer pixels
// rather than fewer frames, and takes them back once it can.
//
// The page draws a frame at the first animation frame at or after its due
// time, one pace's interval after the last (web_host.cpp): a page that
// keeps up draws at the pace exactly, and one that cannot draws at every
// animation frame the browser gives it. The times between its frames are
// taken in windows of a second and at least four frames, the first two
// after a break left out (a resize, a new ratio and a page shown again cost
// frames of their own), and each window's rate (frames a second) against
// the pace decides:
//
// - lower: a rate under 85% of the pace in two windows in a row, under
//   half of it in one, or under 95% in eight in a row lowers the ratio by
//   the steps the shortfall asks for (the pixels in proportion to the
//   rate), at most four at once (a quarter of the pixels), never below the
//   floor;
// - raise: enough windows in a row at 95% of the pace or more raise the
//   ratio one step, on trial: the two windows after it must keep 95% of the
//   pace, or the step is taken back. A step taken back, or lowered past
//   within thirty windows, doubles the windows the next raise waits for
//   (4, 8, ... up to 256); a raise that lasts thirty windows sets them back
//   to 4.
//
// So a ratio that only just holds the pace is neither raised nor lowered in
// turn, and a step that cannot hold it is tried less and less often. Steps
// are 2^(1/4) apart in pixels per CSS pixel, each with 71% of the pixels of
// the one above. The ratio sizes the drawing buffer only: the scene's clock
// and pattern are the same at every ratio.
#ifndef GLIMMORA_APP_WEB_DRAWING_RATIO_H
#define GLIMMORA_APP_WEB_DRAWING_RATIO_H

// The fewest pixels per CSS pixel the page draws with. A CSS pixel is about
// the finest detail an eye resolves at the distance a screen is looked at
// from; a drawing pixel of two of them each way is as soft as the figure
// can go and still look like itself. A device with fewer pixels per CSS
// pixel draws at its own.
const double drawingRatioFloor = 0.5;

class DrawingRatio {
public:
    explicit DrawingRatio(double floorRatio = drawingRatioFloor);

    // Steps down from the device's ratio: 0 at the device's own.
    int step() const { return step_; }
    // The share of the device's pixels per CSS pixel drawn, on each axis:
    // 2^(-step/4).
    double share() const;
    // Pixels per CSS pixel drawn on a device of `deviceRatio`.
    double ratioFor(double deviceRatio) const { return deviceRatio * share(); }
    // The lowest step on a device of `deviceRatio`: the last at or above
    // the floor (0 for a device at or below it).
    int lowestStep(double deviceRatio) const;

    // A break in the frames: the window under way is dropped, and the next
    // two frames are left out.
    void restart();

    // A frame drawn: when it started (milliseconds), the scene's pace in
    // frames a second and the device's ratio now. True when the step
    // changed: the drawing buffer is to be resized before the next frame,
    // and the measuring starts again.
    bool frameDrawn(double startMs, double paceFps, double deviceRatio);

    // The rate (frames a second) of the last window closed; 0 before one.
    double lastRate() const { return lastRate_; }

private:
    bool closeWindow(double rate, double paceFps, double deviceRatio);
    bool lower(int steps, double deviceRatio);
    bool changeStep(int step);

    double floorRatio_;
    int step_ = 0;
    // Frames still to leave out, and the window under way: its first
    // frame's start and its frames.
    int leftOut_ = 0;
    double windowStartMs_ = 0;
    int windowFrames_ = 0;
    double lastRate_ = 0;
    // Windows in a row under 85% of the pace, under 95%, and at 95% or more.
    int slowWindows_ = 0;
    int shortWindows_ = 0;
    int heldWindows_ = 0;
    // Windows of trial left after a raise, and windows since it (while it
    // has not lasted).
    int trialWindows_ = 0;
    int windowsSinceRaise_ = 0;
    bool raiseOpen_ = false;
    // Raises in a row that did not last: the next waits 4 << this windows.
    int failedRaises_ = 0;
};

#endif
