#ifndef GLIMMORA_RENDER_TILE_BATCH_H
#define GLIMMORA_RENDER_TILE_BATCH_H

#include "pattern/tile_field.h"
#include "render/frame_work.h"
#include "render/mirror_state.h"
#include "render/opengl.h"
#include "render/pixel_centres.h"

// The tiles of one frame prepared for drawing many times: depth noise,
// colour and disc worked out once, held in OpenGL 1.1 vertex arrays, and for
// each wedge the list of tiles that reach it. A tile is still placed by the
// same translate, rotate and scale as when drawn alone, so its corners land
// on exactly the same pixels and the clip planes cut it exactly alike.
// Fixed-size arrays: building and drawing allocate nothing.
class TileBatch {
public:
    // The time spent building and choosing tiles counts as the given work.
    explicit TileBatch(FrameWork* work = nullptr);

    // The field's tiles as they stand now. No tiles, nothing to draw.
    void build(const TileField& field);

    // Which tiles reach the base wedge and which the partial wedge. The
    // planes are given in the field's own coordinates, the same for every
    // copy. A tile whose quad, cut by both planes (each moved clearly
    // outwards), leaves nothing would be clipped away whole, so no copy need
    // send it.
    void selectTiles(const MirrorState& state);

    // Points GL at the arrays and switches them on; every draw lies between
    // begin and end, which switches them off again.
    void beginArrays() const;
    void endArrays() const;
    void drawAll() const;
    // The tiles of one copy of the base (or partial) wedge: those that reach
    // it, less those whose piece inside the wedge covers no pixel centre where
    // the copy lands (the test of the copy's transform). A piece that
    // covers no pixel centre makes no fragment, so leaving it out changes no
    // pixel; thin wedges in a small window or in the glow capture leave many.
    void drawBaseWedge(const PixelCentreTest& copy) const;
    void drawPartialWedge(const PixelCentreTest& copy) const;

    int tileCountBuilt() const { return tiles; }
    int baseWedgeTileCount() const { return baseCount; }
    int partialWedgeTileCount() const { return partialCount; }

private:
    static const int cornersPerQuad = 4;
    static const int cornerCount = tileCount * cornersPerQuad;

    struct Placement {
        float x, y, depth;
        float turn;
        float scale;
    };

    // A tile's part inside a wedge, in the field's coordinates: the tile's
    // quad cut by the wedge's two planes (at most six corners).
    struct Piece {
        int corners;
        double x[6];
        double y[6];
        double z;
    };

    void drawTile(int tile) const;
    void drawPieces(const unsigned char* list, const Piece* pieces, int count,
                    const PixelCentreTest& copy) const;
    int selectInto(const double plane0[4], const double plane1[4], unsigned char* list,
                   Piece* pieces) const;
    Piece pieceOf(int tile, const double plane0[4], const double plane1[4]) const;

    FrameWork* work;
    int tiles = 0;
    Placement placements[tileCount] = {};
    // Where the corners land in the field's coordinates, for choosing tiles.
    float corners[cornerCount * 2] = {};
    GLfloat squareCorners[cornerCount * 3] = {};
    GLfloat texCoords[cornerCount * 2] = {};
    GLfloat colours[cornerCount * 4] = {};
    unsigned char baseTiles[tileCount] = {};
    unsigned char partialTiles[tileCount] = {};
    Piece basePieces[tileCount] = {};
    Piece partialPieces[tileCount] = {};
    int baseCount = 0;
    int partialCount = 0;
};

#endif
