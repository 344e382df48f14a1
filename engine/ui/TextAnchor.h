#pragma once

#include "engine/core/math/Vector2.h"

namespace engine {

// Where content sits inside a rectangle (text alignment, grid child alignment).
enum class TextAnchor {
  kUpperLeft,
  kUpperCenter,
  kUpperRight,
  kMiddleLeft,
  kMiddleCenter,
  kMiddleRight,
  kLowerLeft,
  kLowerCenter,
  kLowerRight,
};

// The anchor as fractions of the rectangle from its bottom-left corner.
inline Vector2 AnchorFraction(TextAnchor anchor) {
  const int index = static_cast<int>(anchor);
  const int column = index % 3;
  const int row = index / 3;  // 0 upper, 1 middle, 2 lower
  return {static_cast<float>(column) * 0.5F, 1.0F - static_cast<float>(row) * 0.5F};
}

}  // namespace engine
