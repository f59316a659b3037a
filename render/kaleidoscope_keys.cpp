// The scene's keys: reflection count, mirrors, glow and a quick pattern change.
// wedgeAngle * nbrReflections stays 360 up to float rounding; up to
// reflectionsSteppedByCount the count moves in steps of 0.1, beyond it the
// wedge angle moves in steps of 0.14285 degrees and the count follows.
#include "pattern/tile_field.h"
#include "render/kaleidoscope.h"
#include "render/reflections.h"

namespace {

const float countStep = 0.1f;
const float angleStep = 0.14285f;

void fewerReflections(float& count, float& angle) {
    if (count > reflectionsSteppedByCount) {
        angle = angle + angleStep;
        count = reflectionsFor(angle);
        if (count < reflectionsSteppedByCount) {
            count = reflectionsSteppedByCount;
            angle = wedgeAngleFor(count);
        }
    } else {
        count = count - countStep;
        if (count < fewestReflections) count = fewestReflections;
        angle = wedgeAngleFor(count);
    }
}

void moreReflections(float& count, float& angle) {
    if (count < reflectionsSteppedByCount) {
        count = count + countStep;
        if (count > reflectionsSteppedByCount) count = reflectionsSteppedByCount;
        angle = wedgeAngleFor(count);
    } else {
        angle = angle - angleStep;
        count = reflectionsFor(angle);
        if (count > mostReflections) {
            count = mostReflections;
            angle = wedgeAngleFor(count);
        }
    }
}

}  // namespace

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
