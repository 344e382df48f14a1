#pragma once

#include <algorithm>

#include "engine/core/math/Vector2.h"

namespace engine {

// An axis-aligned rectangle (x, y is the bottom-left corner): in a RectTransform's local space,
// or on the screen for clipping.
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
  // No area: nothing inside it is drawn or hit.
  bool IsEmpty() const { return width <= 0.0F || height <= 0.0F; }
  // The overlap of two rectangles; empty (at the nearer corner) when they do not overlap.
  static UiRect Intersection(const UiRect& a, const UiRect& b) {
    const float x0 = std::max(a.x, b.x);
    const float y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width);
    const float y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0F, x1 - x0), std::max(0.0F, y1 - y0)};
  }
  constexpr bool operator==(const UiRect&) const = default;
};

}  // namespace engine
