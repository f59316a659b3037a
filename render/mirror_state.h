#ifndef GLIMMORA_RENDER_MIRROR_STATE_H
#define GLIMMORA_RENDER_MIRROR_STATE_H

// The wedge geometry of one frame. Planes are (a, b, c, d) as glClipPlane
// takes them; all contain the z axis.
struct MirrorState {
    float angle;
    int nbrRef;
    double plane0[4];
    double plane1[4];
    double partialPlane0[4];
    double partialPlane1[4];
    bool isPartial;
};

// Degrees to radians in the mirror geometry: pi / 180 cut short to
// 0.01745328, which fixes where exactly the wedge planes lie.
const float degToRad = 0.01745328f;

#endif
