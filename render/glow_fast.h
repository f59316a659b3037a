#ifndef GLIMMORA_RENDER_GLOW_FAST_H
#define GLIMMORA_RENDER_GLOW_FAST_H

#include <future>
#include <optional>
#include <vector>

#include "render/frame_work.h"
#include "render/glow_method.h"
#include "render/glow_sum.h"
#include "render/glow_sum_check.h"
#include "render/opengl.h"

// The fast path's glow layers, added only where they can add light. A layer
// adds alpha times the luminance it samples, so nothing where every texel its
// filter reaches is black, and most of a capture is black around the figure.
// Right after the capture its 16 KB image is read back (readGlowImage); the
// layers are then added from that image in one of two ways.

// summedImage for the software rasterisers of Mesa and of Windows, litRuns
// for anything else (and for no name at all): where the sum is worth trying,
// since a GPU fills pixels faster than the program sums them. A name does not
// say whether the driver's arithmetic is the sum's; checkGlowSum does.
FastGlowMethod fastGlowMethodFor(const char* renderer);

// How a scene adds its glow, and what the check of the sum found (not probed
// where the sum was never wanted).
struct FastGlowChoice {
    FastGlowMethod method = FastGlowMethod::litRuns;
    GlowSumCheck check;
};

// The method a scene adds its glow with in a width x height window: the
// check of the sum (checkGlowSum) runs where the sum is wanted, the one
// requested or else the one the renderer's name suggests, and
// settleFastGlowMethod decides. Needs a current GL context. The one place
// where a scene's method is decided.
FastGlowChoice chooseFastGlowMethod(const std::optional<FastGlowMethod>& requested, int width,
                                    int height);

// The decision itself: a requested method holds whatever the check found
// (the check still runs when the sum is requested, so that the caller can
// warn); with none requested, the sum where it was wanted and the check
// agrees, lit runs elsewhere.
FastGlowMethod settleFastGlowMethod(const std::optional<FastGlowMethod>& requested,
                                    FastGlowMethod wanted, const GlowSumCheck& check);

// The glowCaptureSize squared luminance image of the given texture, bottom
// row first. Leaves the texture bound.
std::vector<unsigned char> readGlowImage(GLuint texture);

// Adds the layers of a read-back image over a whole width x height window
// that the image fills, giving every pixel what drawGlowLayerQuads over the
// whole capture would give it. Keeps its working memory from frame to frame;
// the time it spends on its own arithmetic counts as the given work.
// An image of any other size than glowCaptureSize squared draws nothing.
class FastGlowLayers {
public:
    explicit FastGlowLayers(FrameWork* work = nullptr);

    // The layers drawn only over the runs of screen cells whose samples can
    // reach a lit texel, with texture coordinates from each layer's own map.
    // Sets and restores its own projection; the caller binds the glow
    // texture and sets texturing and blending.
    void drawLitRuns(const std::vector<unsigned char>& image, int layerCount, float insetStep,
                     int width, int height);

    // Starts summing the layers of a read-back image on a thread of its own,
    // for the drawSummed of the same image and window that follows, so that
    // the program's thread goes on sending the frame to the driver
    // meanwhile. The sum works on its own copy of the image; where no thread
    // can be started, drawSummed sums as ever. The end of this object waits
    // for a sum still running.
    void startSum(const std::vector<unsigned char>& image, int layerCount, float insetStep,
                  int width, int height);

    // The layers summed by the program with the driver's own 8-bit
    // arithmetic and added with one glDrawPixels over the rectangle where
    // the sum is not 0: the sum startSum began for them (added in the same
    // batch of the driver's work as the wedges, so that each part of the
    // window is finished while it is at hand), or one made now while the
    // driver's earlier work, flushed first, runs. Sets and restores its
    // projection and unpacking; leaves texturing off and the blend function
    // as the layers leave it.
    void drawSummed(const std::vector<unsigned char>& image, int layerCount, float insetStep,
                    int width, int height);

private:
    void countLitTexels(const unsigned char* image);

    FrameWork* work;
    // litCount[y][x]: lit texels in the padded rectangle below row y and left
    // of column x (a summed-area table), so any rectangle is tested in four
    // reads.
    std::vector<int> litCount;
    GlowSum glowSum;
    // A sum started by startSum: for which image and window, and the time
    // its work took (counted on its own thread, added to work once taken).
    struct StartedSum {
        std::vector<unsigned char> image;
        int layerCount = 0;
        float insetStep = 0;
        int width = 0;
        int height = 0;
        std::future<double> seconds;
    };
    StartedSum started;
    bool takeStartedSum(const std::vector<unsigned char>& image, int layerCount, float insetStep,
                        int width, int height);
};

#endif
