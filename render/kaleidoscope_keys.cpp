// The scene's keys: reflection count, mirrors, glow and a quick pattern change.
// The arrow keys step the count as fewerReflections and moreReflections do
// (render/reflections.h).
#include "pattern/tile_field.h"
#include "render/kaleidoscope.h"
#include "render/reflections.h"

void Kaleidoscope::handleKey(int keyCode) {
    switch (keyCode) {
    case VK_LEFT:
        fewerReflections(nbrReflections, wedgeAngle);
        break;
    case VK_RIGHT:
        moreReflections(nbrReflections, wedgeAngle);
        break;
    case VK_UP:
    case 'S':
        toggleGlow();
        break;
    case VK_DOWN:
        if (tileField) {
            tileField->startTransition(0.5f);
            tileField->resetTiles();
        }
        break;
    case 'M':
        toggleMirrors();
        break;
    default:
        if (keyCode >= '1' && keyCode <= '8') {
            // The digits give the odd counts 5, 7, ..., 19.
            nbrReflections = static_cast<float>(2 * keyCode - 93);
            wedgeAngle = wedgeAngleFor(nbrReflections);
        }
        break;
    }
}
