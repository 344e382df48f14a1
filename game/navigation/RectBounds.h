#pragma once

namespace game {

// A screen-space rectangle (pixels from the bottom left) that clamped minimap icons stay in.
struct RectBounds {
  float minX = 0.0F;
  float minY = 0.0F;
  float maxX = 0.0F;
  float maxY = 0.0F;
};

}  // namespace game
