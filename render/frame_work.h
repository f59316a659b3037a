#ifndef GLIMMORA_RENDER_FRAME_WORK_H
#define GLIMMORA_RENDER_FRAME_WORK_H

// Time a scene spends on its own work in a frame, before anything goes to
// the driver: tile updates, depth noise, vertex preparation and the glow sum.
// Counted only for a scene made to count it (the benchmark's), so the program
// itself pays no more than a test of the flag.
struct FrameWork {
    bool counting = false;
    double seconds = 0;
};

// Adds the time between its construction and its end to the given work's
// seconds, when there is one and it is counting.
class FrameWorkSpan {
public:
    explicit FrameWorkSpan(FrameWork* work);
    ~FrameWorkSpan();
    FrameWorkSpan(const FrameWorkSpan&) = delete;
    FrameWorkSpan& operator=(const FrameWorkSpan&) = delete;

private:
    FrameWork* work;
    long long startNanoseconds;
};

#endif
