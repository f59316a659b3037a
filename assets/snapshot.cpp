#include "assets/snapshot.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <png.h>

#include "render/kaleidoscope.h"

int snapshotCounter = 0;

namespace {

#ifdef _WIN32
const int newFilePermissions = _S_IREAD | _S_IWRITE;
#else
const int newFilePermissions = 0666;
const int O_BINARY = 0;
#endif

const size_t snapshotNameSize = 64;

// Creates the file only if nothing of that name exists; O_EXCL does not
// follow symbolic links, so a link counts as taken too.
FILE* createNewFile(const char* name) {
    int descriptor = open(name, O_WRONLY | O_CREAT | O_EXCL | O_BINARY, newFilePermissions);
    if (descriptor < 0) return nullptr;
    FILE* file = fdopen(descriptor, "wb");
    if (!file) {
        close(descriptor);
        std::remove(name);
        errno = EIO;
    }
    return file;
}

// Snapshots of earlier runs keep their files: a taken name moves the
// snapshot on to the next number. Any other failure (a directory without
// write permission) ends the search at once.
FILE* openSnapshotFile(char (&name)[snapshotNameSize], int number, int width, int height) {
    for (int attempt = 1;; ++attempt) {
        std::snprintf(name, snapshotNameSize, "snap_%03d_x_%03d_%d.png", width, height, number);
        FILE* file = createNewFile(name);
        if (file) return file;
        if (errno != EEXIST || attempt >= snapshotNameAttempts) return nullptr;
        number = ++snapshotCounter;
    }
}

// Entry i is the picture's row i counted from the top, as PNG stores them.
png_bytep* makeRowTable(const unsigned char* rgbBottomUp, int width, int height) {
    png_bytep* rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!rows) return nullptr;
    size_t rowBytes = static_cast<size_t>(width) * 3;
    for (int i = 0; i < height; ++i)
        rows[i] = const_cast<png_bytep>(rgbBottomUp + (height - 1 - i) * rowBytes);
    return rows;
}

void setSnapshotTexts(png_structp png, png_infop info, const char* title) {
    png_text texts[3] = {};
    texts[0].compression = PNG_TEXT_COMPRESSION_NONE;
    texts[0].key = const_cast<char*>("Title");
    texts[0].text = const_cast<char*>(title);
    texts[1].compression = PNG_TEXT_COMPRESSION_NONE;
    texts[1].key = const_cast<char*>("Author");
    texts[1].text = const_cast<char*>("Ostrevane");
    texts[2].compression = PNG_TEXT_COMPRESSION_zTXt;
    texts[2].key = const_cast<char*>("Description");
    texts[2].text = const_cast<char*>("Kaleidoscope Snapshot");
    png_set_text(png, info, texts, 3);
}

// libpng reports errors by jumping back to the setjmp below; everything the
// error path frees is either set before the jump point or volatile.
bool encodePng(FILE* file, const char* title, int width, int height,
               const unsigned char* rgbBottomUp) {
    png_bytep* volatile rows = nullptr;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::free(rows);
        return false;
    }
    png_set_write_fn(png, file, nullptr, nullptr);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    setSnapshotTexts(png, info, title);
    png_write_info(png, info);
    rows = makeRowTable(rgbBottomUp, width, height);
    if (!rows) png_error(png, "no memory for the row table");
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::free(rows);
    return true;
}

// The last part of a path: what follows its last slash or backslash.
const char* fileNameOf(const char* path) {
    const char* name = path;
    for (const char* c = path; *c; ++c)
        if (*c == '/' || *c == '\\') name = c + 1;
    return name;
}

}  // namespace

bool writeSnapshotPng(int number, int width, int height, const unsigned char* rgbBottomUp) {
    char name[snapshotNameSize];
    FILE* file = openSnapshotFile(name, number, width, height);
    if (!file) return false;
    bool written = encodePng(file, name, width, height, rgbBottomUp);
    // The last buffered bytes reach the disk only when the file is closed.
    if (std::fclose(file) != 0) written = false;
    if (!written) std::remove(name);
    return written;
}

bool writePngFile(const char* path, int width, int height, const unsigned char* rgbBottomUp) {
    if (width <= 0 || height <= 0) return false;
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    bool written = encodePng(file, fileNameOf(path), width, height, rgbBottomUp);
    if (std::fclose(file) != 0) written = false;
    if (!written) std::remove(path);
    return written;
}

SnapshotFrame::~SnapshotFrame() { std::free(pixels_); }

void SnapshotFrame::read(int width, int height) {
    std::free(pixels_);
    pixels_ = nullptr;
    if (width <= 0 || height <= 0) return;
    pixels_ = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(width) * height * 3));
    if (!pixels_) return;
    width_ = width;
    height_ = height;
    // Packed rows: a width whose row is not a multiple of 4 bytes reads
    // without gaps and stays inside the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels_);
}

bool SnapshotFrame::save() const {
    // The number is used up even when the snapshot fails.
    int number = ++snapshotCounter;
    return pixels_ && writeSnapshotPng(number, width_, height_, pixels_);
}

void Kaleidoscope::saveSnapshot() {
    SnapshotFrame frame;
    frame.read(width, height);
    frame.save();
}
