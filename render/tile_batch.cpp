#include "render/tile_batch.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <initializer_list>

#include "pattern/tile_looks.h"

namespace {

// The square every tile scales, turns and moves: corners counter-clockwise
// from the camera, texture row 0 at the top, as a tile draws itself alone.
const float cornerX[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
const float cornerY[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
const float cornerS[4] = {0.0f, 1.0f, 1.0f, 0.0f};
const float cornerT[4] = {1.0f, 1.0f, 0.0f, 0.0f};

const double pi = 3.14159265358979323846;

// How far outside a plane, in field units (a tile spans about one), all
// corners must be before a tile is left out: far more than the rounding of
// GL's own transform, so no tile that could leave a fragment is dropped.
const double outsideMargin = 1e-3;

}  // namespace

double magnificationMarginFor(const char* renderer) {
    // Mesa's llvmpipe takes the largest step of one texture coordinate alone
    // (never more than the exact length) and a log2 that errs low; the margin
    // is for rounding. GL lets any other driver take up to the sum of the
    // steps: a root of two, half a level, more.
    if (renderer && std::strstr(renderer, "llvmpipe")) return 0.05;
    return 0.55;
}

TileBatch::TileBatch(FrameWork* work_, double magnificationMargin_)
    : work(work_), magnificationMargin(magnificationMargin_) {
    for (int corner = 0; corner < cornerCount; ++corner) {
        squareCorners[corner * 3] = cornerX[corner % cornersPerQuad];
        squareCorners[corner * 3 + 1] = cornerY[corner % cornersPerQuad];
        squareCorners[corner * 3 + 2] = 1.0f;
    }
}

void TileBatch::build(const TileField& field) {
    FrameWorkSpan span(work);
    tiles = field.tiles ? tileCount : 0;
    const MaskImage* strip = field.discImage;
    readMaskSize(strip && strip->width > 0 && strip->height > 0 ? strip->textureName : 0);
    for (int t = 0; t < tiles; ++t) {
        const Tile& tile = field.tiles[t];
        Placement& place = placements[t];
        place = Placement{
            tile.position.x,
            tile.position.y,
            tileDepth(field, tile),
            tile.turn,
            tile.scale,
            std::max(std::fabs(tile.texW) * maskWidth, std::fabs(tile.texH) * maskHeight) / 2.0};
        const Colour4 colour = tileColour(tile);
        const double radians = -tile.turn * pi / 180.0;
        const double cosine = std::cos(radians), sine = std::sin(radians);
        for (int c = 0; c < cornersPerQuad; ++c) {
            const int corner = t * cornersPerQuad + c;
            const double x = cornerX[c] * static_cast<double>(tile.scale);
            const double y = cornerY[c] * static_cast<double>(tile.scale);
            corners[corner * 2] = static_cast<float>(place.x + (cosine * x - sine * y));
            corners[corner * 2 + 1] = static_cast<float>(place.y + (sine * x + cosine * y));
            texCoords[corner * 2] = tile.texS + cornerS[c] * tile.texW;
            texCoords[corner * 2 + 1] = tile.texT + cornerT[c] * tile.texH;
            GLfloat* rgba = &colours[corner * 4];
            rgba[0] = colour.r;
            rgba[1] = colour.g;
            rgba[2] = colour.b;
            rgba[3] = colour.a;
        }
    }
}

// Cuts the tile's quad by both planes, each moved outwards by the margin, so
// the piece holds everything GL's clipping can keep of it.
TileBatch::Piece TileBatch::pieceOf(int tile, const double plane0[4],
                                    const double plane1[4]) const {
    Piece piece{};
    piece.z = placements[tile].depth + 1.0;
    piece.corners = cornersPerQuad;
    for (int c = 0; c < cornersPerQuad; ++c) {
        piece.x[c] = corners[(tile * cornersPerQuad + c) * 2];
        piece.y[c] = corners[(tile * cornersPerQuad + c) * 2 + 1];
    }
    for (const double* plane : {plane0, plane1}) {
        Piece cut = piece;
        cut.corners = 0;
        for (int c = 0; c < piece.corners; ++c) {
            const int n = (c + 1) % piece.corners;
            const double here = plane[0] * piece.x[c] + plane[1] * piece.y[c] + plane[2] * piece.z +
                                plane[3] + outsideMargin;
            const double next = plane[0] * piece.x[n] + plane[1] * piece.y[n] + plane[2] * piece.z +
                                plane[3] + outsideMargin;
            if (here >= 0) {
                cut.x[cut.corners] = piece.x[c];
                cut.y[cut.corners++] = piece.y[c];
            }
            if ((here >= 0) != (next >= 0)) {
                const double t = here / (here - next);
                cut.x[cut.corners] = piece.x[c] + t * (piece.x[n] - piece.x[c]);
                cut.y[cut.corners++] = piece.y[c] + t * (piece.y[n] - piece.y[c]);
            }
        }
        piece = cut;
    }
    return piece;
}

int TileBatch::selectInto(const double plane0[4], const double plane1[4], unsigned char* list,
                          Piece* pieces) const {
    int count = 0;
    for (int t = 0; t < tiles; ++t) {
        pieces[count] = pieceOf(t, plane0, plane1);
        if (pieces[count].corners > 0) list[count++] = static_cast<unsigned char>(t);
    }
    return count;
}

// The size of the mask texture's largest level, read once per texture.
void TileBatch::readMaskSize(GLuint texture) {
    if (texture == maskTexture) return;
    maskTexture = texture;
    maskWidth = maskHeight = 0;
    if (texture == 0) return;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &maskWidth);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &maskHeight);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

// A tile's level of detail is log2 of the texels one window pixel spans: at
// most its texels per unit of the square over the fewest pixels a unit of
// the square spans in any direction there.
void TileBatch::judgeMagnification(const PixelCentreTest& field) {
    const double largestTexelsPerPixel = std::exp2(-magnificationMargin);
    for (int t = 0; t < tiles; ++t) {
        const Placement& place = placements[t];
        const double pixelsPerUnit =
            std::fabs(static_cast<double>(place.scale)) *
            field.smallestPixelsPerUnit(place.x, place.y, place.depth + 1.0);
        onlyMagnified[t] = maskTexture != 0 && pixelsPerUnit > 0 &&
                           place.texelsPerUnit / pixelsPerUnit <= largestTexelsPerPixel;
    }
}

int TileBatch::magnifiedTileCount() const {
    int count = 0;
    for (int t = 0; t < tiles; ++t) count += onlyMagnified[t] ? 1 : 0;
    return count;
}

void TileBatch::selectTiles(const MirrorState& state, const PixelCentreTest& field) {
    FrameWorkSpan span(work);
    judgeMagnification(field);
    baseCount = selectInto(state.plane0, state.plane1, baseTiles, basePieces);
    partialCount = state.isPartial ? selectInto(state.partialPlane0, state.partialPlane1,
                                                partialTiles, partialPieces)
                                   : 0;
}

void TileBatch::beginArrays() {
    magnifyingFilterSet = false;
    if (maskTexture != 0) {
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &ownMinFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, squareCorners);
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords);
    glColorPointer(4, GL_FLOAT, 0, colours);
}

void TileBatch::endArrays() {
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    if (magnifyingFilterSet) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, ownMinFilter);
    magnifyingFilterSet = false;
}

// The same three steps, with the same arguments, as a tile drawn alone; a
// tile magnified throughout with the mask's magnification filter for both.
void TileBatch::drawTile(int tile) {
    if (maskTexture != 0 && onlyMagnified[tile] != magnifyingFilterSet) {
        magnifyingFilterSet = onlyMagnified[tile];
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        magnifyingFilterSet ? magFilter : ownMinFilter);
    }
    const Placement& place = placements[tile];
    glPushMatrix();
    glTranslatef(place.x, place.y, place.depth);
    glRotatef(-place.turn, 0.0f, 0.0f, 1.0f);
    glScalef(place.scale, place.scale, 1.0f);
    glDrawArrays(GL_QUADS, tile * cornersPerQuad, cornersPerQuad);
    glPopMatrix();
}

void TileBatch::drawAll() {
    for (int t = 0; t < tiles; ++t) drawTile(t);
}

void TileBatch::drawBaseWedge(const PixelCentreTest& copy) {
    drawPieces(baseTiles, basePieces, baseCount, copy);
}

void TileBatch::drawPartialWedge(const PixelCentreTest& copy) {
    drawPieces(partialTiles, partialPieces, partialCount, copy);
}

void TileBatch::drawPieces(const unsigned char* list, const Piece* pieces, int count,
                           const PixelCentreTest& copy) {
    for (int i = 0; i < count; ++i) {
        if (copy.coversAny(pieces[i].x, pieces[i].y, pieces[i].corners, pieces[i].z)) {
            drawTile(list[i]);
        }
    }
}
