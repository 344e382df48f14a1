#pragma once

#include "engine/core/math/Vector2.h"

namespace engine {

// An axis-aligned rectangle in a RectTransform's local space (x, y is the bottom-left corner).
struct UiRect {
  float x = 0.0F;
  float y = 0.0F;
  float width = 0.0F;
  float height = 0.0F;

  Vector2 min() const { return {x, y}; }
  Vector2 max() const { return {x + width, y + height}; }
  Vector2 size() const { return {width, height}; }
  Vector2 center() const { return {x + width * 0.5F, y + height * 0.5F}; }
  // Edges count as inside.
  bool Contains(Vector2 p) const {
    return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
  }
  constexpr bool operator==(const UiRect&) const = default;
};

}  // namespace engine
