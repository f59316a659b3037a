#ifndef GLIMMORA_RENDER_TILE_BATCH_H
#define GLIMMORA_RENDER_TILE_BATCH_H

#include "pattern/tile_field.h"
#include "render/frame_work.h"
#include "render/mirror_state.h"
#include "render/opengl.h"
#include "render/pixel_centres.h"

// How much lower than 0 a level of detail worked out exactly must be for the
// given renderer (GL_RENDERER) to sample with the magnification filter
// alone: how far its own working of the level may lie above the exact one,
// and its rounding.
double magnificationMarginFor(const char* renderer);

// The tiles of one frame prepared for drawing many times: depth noise,
// colour and disc worked out once, held in OpenGL 1.1 vertex arrays, and for
// each wedge the list of tiles that reach it. A tile is still placed by the
// same translate, rotate and scale as when drawn alone, so its corners land
// on exactly the same pixels and the clip planes cut it exactly alike.
// Fixed-size arrays: building and drawing allocate nothing.
class TileBatch {
public:
    // The time spent building and choosing tiles counts as the given work.
    // A tile counts as magnified throughout when its level of detail, worked
    // out exactly, lies at least magnificationMargin levels below 0
    // (magnificationMarginFor the driver).
    explicit TileBatch(FrameWork* work = nullptr, double magnificationMargin = 0.55);

    // The field's tiles as they stand now. No tiles, nothing to draw.
    void build(const TileField& field);

    // Which tiles reach the base wedge and which the partial wedge, for the
    // pass whose field lands where the given test says (taken at the field's
    // own coordinates). The planes are given in the field's own coordinates,
    // the same for every copy. A tile whose quad, cut by both planes (each
    // moved clearly outwards), leaves nothing would be clipped away whole, so
    // no copy need send it.
    //
    // It also tells which tiles are magnified at every fragment in this
    // pass: their disc spans clearly more pixels than texels in every
    // direction wherever the copies put them (a copy only turns or mirrors
    // the field). GL samples those with the mask's magnification filter
    // alone, so they are drawn with the minification filter set to the same
    // (the pixels are the same; a software rasteriser then skips working out
    // mipmap levels for them).
    void selectTiles(const MirrorState& state, const PixelCentreTest& field);

    // Points GL at the arrays and switches them on; every draw lies between
    // begin and end, which switches them off again and gives the mask
    // texture back its own minification filter. The mask texture is bound
    // throughout.
    void beginArrays();
    void endArrays();
    void drawAll();
    // The tiles of one copy of the base (or partial) wedge: those that reach
    // it, less those whose piece inside the wedge covers no pixel centre where
    // the copy lands (the test of the copy's transform). A piece that
    // covers no pixel centre makes no fragment, so leaving it out changes no
    // pixel; thin wedges in a small window or in the glow capture leave many.
    void drawBaseWedge(const PixelCentreTest& copy);
    void drawPartialWedge(const PixelCentreTest& copy);

    int tileCountBuilt() const { return tiles; }
    int magnifiedTileCount() const;
    int baseWedgeTileCount() const { return baseCount; }
    int partialWedgeTileCount() const { return partialCount; }

private:
    static const int cornersPerQuad = 4;
    static const int cornerCount = tileCount * cornersPerQuad;

    struct Placement {
        float x, y, depth;
        float turn;
        float scale;
        // Texels of the mask's largest level across one unit of the square.
        double texelsPerUnit;
    };

    // A tile's part inside a wedge, in the field's coordinates: the tile's
    // quad cut by the wedge's two planes (at most six corners).
    struct Piece {
        int corners;
        double x[6];
        double y[6];
        double z;
    };

    void drawTile(int tile);
    void drawPieces(const unsigned char* list, const Piece* pieces, int count,
                    const PixelCentreTest& copy);
    void readMaskSize(GLuint texture);
    void judgeMagnification(const PixelCentreTest& field);
    int selectInto(const double plane0[4], const double plane1[4], unsigned char* list,
                   Piece* pieces) const;
    Piece pieceOf(int tile, const double plane0[4], const double plane1[4]) const;

    FrameWork* work;
    double magnificationMargin;
    int tiles = 0;
    // The field's mask texture and the size of its largest level.
    GLuint maskTexture = 0;
    int maskWidth = 0;
    int maskHeight = 0;
    // Which tiles are magnified at every fragment in this pass.
    bool onlyMagnified[tileCount] = {};
    // The mask's own minification filter, and whether the tiles being drawn
    // have it set to the magnification filter instead (what it is then).
    GLint ownMinFilter = 0;
    GLint magFilter = 0;
    bool magnifyingFilterSet = false;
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
