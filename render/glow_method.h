#ifndef GLIMMORA_RENDER_GLOW_METHOD_H
#define GLIMMORA_RENDER_GLOW_METHOD_H

// How the fast path adds the layers of a capture whose image was read back:
//  - litRuns: as runs of screen cells that can receive light, which the
//    driver filters and blends layer by layer. Best where a GPU fills pixels.
//  - summedImage: summed by the program into one image (GlowSum) that the
//    driver adds in a single pass. Best where the driver fills pixels in
//    software, twelve full filtering passes over the window otherwise.
enum class FastGlowMethod { litRuns, summedImage };

#endif
