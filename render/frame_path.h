#ifndef GLIMMORA_RENDER_FRAME_PATH_H
#define GLIMMORA_RENDER_FRAME_PATH_H

// How a frame reaches the driver. Both paths advance the pattern in exactly
// the same way and give the same picture; they differ only in the drawing.
//  - literal: every tile of every wedge copy in immediate mode with its depth
//    noise recomputed at each draw, and twelve screen-filling glow layers.
//    Kept as the reference the fast path is measured against.
//  - fast: the tiles built once per frame into vertex arrays, one call per
//    wedge copy for the tiles that reach its wedge, and the glow layers drawn
//    only where the capture can add light, or summed by the program and added
//    in one pass (see FastGlowMethod). The program draws with it.
enum class FramePath { literal, fast };

// Process-wide; fast unless a test or the benchmark switches it.
extern FramePath framePath;

#endif
