#ifndef GLIMMORA_ASSETS_SNAPSHOT_H
#define GLIMMORA_ASSETS_SNAPSHOT_H

// Snapshots begun in this run; the first one is number 1. Shared by every
// window of the run and never reset.
extern int snapshotCounter;

// How many taken file names a snapshot skips before it gives up.
const int snapshotNameAttempts = 10000;

// Writes an 8-bit RGB picture (rows bottom first, packed without gaps) as
// "snap_<width>_x_<height>_<number>.png" in the working directory. A file of
// that name is never replaced: the snapshot takes the next numbers from
// snapshotCounter until a name is free. Returns whether a complete file was
// written; a failed write removes its file again.
bool writeSnapshotPng(int number, int width, int height, const unsigned char* rgbBottomUp);

// Writes an 8-bit RGB picture (rows bottom first, packed without gaps) as a
// PNG at `path`, with the snapshot's text chunks and the file's name (the
// last part of `path`) as its title, replacing a file of that name. Returns
// whether a complete file was written; a failed write removes its file again.
bool writePngFile(const char* path, int width, int height, const unsigned char* rgbBottomUp);

// The pixels of one drawn frame, held until they are saved: the frame driver
// reads them before it presents the frame, so what a driver leaves in the
// back buffer after the swap never matters, and writes them afterwards.
class SnapshotFrame {
public:
    SnapshotFrame() = default;
    ~SnapshotFrame();
    SnapshotFrame(const SnapshotFrame&) = delete;
    SnapshotFrame& operator=(const SnapshotFrame&) = delete;

    // Reads width x height pixels from the lower-left corner of the colour
    // buffer GL reads by default (the back buffer of a double-buffered
    // window), replacing what was held. Holds nothing when the size is not
    // positive or the memory cannot be had.
    void read(int width, int height);

    // Takes the next number from snapshotCounter (used up even when the
    // snapshot fails) and writes the held pixels under it; false, and no
    // file, when nothing is held or the write fails.
    bool save() const;

private:
    unsigned char* pixels_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

#endif
