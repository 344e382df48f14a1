/*
 * Writes the shared screen settings once at start: the first orientation, then which sides
 * automatic rotation may turn to.
 */
#include "game/flow/OrientationManager.h"

#include "engine/core/Platform.h"

namespace game {

void OrientationManager::Start() {
  engine::Screen& screen = engine::Platform::screen();
  screen.orientation = engine::ScreenOrientation::LandscapeLeft;
  screen.autorotateToLandscapeLeft = true;
  screen.autorotateToLandscapeRight = true;
  screen.autorotateToPortrait = false;
  screen.autorotateToPortraitUpsideDown = false;
}

}  // namespace game
