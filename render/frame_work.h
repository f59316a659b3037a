#ifndef GLIMMORA_RENDER_FRAME_WORK_H
#define GLIMMORA_RENDER_FRAME_WORK_H

// Time the program spends on its own work in a frame, before anything goes to
// the driver: tile updates, depth noise and vertex preparation. Counted only
// while frameWorkCounting is set (the benchmark sets it), so the program
// itself pays no more than a test of the flag.
extern bool frameWorkCounting;
extern double frameWorkSeconds;

// Adds the time between its construction and its end to frameWorkSeconds.
class FrameWorkSpan {
public:
    FrameWorkSpan();
    ~FrameWorkSpan();
    FrameWorkSpan(const FrameWorkSpan&) = delete;
    FrameWorkSpan& operator=(const FrameWorkSpan&) = delete;

private:
    long long startNanoseconds;
};

#endif
