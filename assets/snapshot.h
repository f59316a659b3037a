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
// last part of `path`) as its title, replacing a file of that name. Returns whether a complete file
// was written; a failed write removes its file again.
bool writePngFile(const char* path, int width, int height, const unsigned char* rgbBottomUp);

#endif
