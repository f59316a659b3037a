#ifndef GLIMMORA_RENDER_OVERLAY2D_H
#define GLIMMORA_RENDER_OVERLAY2D_H

// A 640 x 480 orthographic area, y growing downwards, stretched over the
// current viewport. Each begin is followed by one end in the same frame; the
// end leaves the modelview matrix selected.
void beginOverlay2D();
void endOverlay2D();

#endif
