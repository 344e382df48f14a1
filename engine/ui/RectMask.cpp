/*
 * Reduces the four world corners of the mask's rectangle to the smallest upright rectangle that
 * holds them.
 */
#include "engine/ui/RectMask.h"

#include <algorithm>
#include <array>

#include "engine/ui/RectTransform.h"

namespace engine {

std::optional<UiRect> RectMask::ScreenRect() const {
  const auto* rt = dynamic_cast<const RectTransform*>(&transform());
  if (rt == nullptr) return std::nullopt;
  // On an overlay canvas world space is screen pixels.
  const std::array<Vector3, 4> corners = rt->worldCorners();
  // Seeded from a real corner; starting at zero would stretch the bounds to the screen's origin.
  Vector2 min{corners[0].x, corners[0].y};
  Vector2 max = min;
  for (const Vector3& c : corners) {
    min = {std::min(min.x, c.x), std::min(min.y, c.y)};
    max = {std::max(max.x, c.x), std::max(max.y, c.y)};
  }
  return UiRect{min.x, min.y, max.x - min.x, max.y - min.y};
}

}  // namespace engine
