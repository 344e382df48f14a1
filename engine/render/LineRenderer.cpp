/*
 * Edits a line's point list, checking counts and indices before anything is touched, so a call
 * rejected with an exception leaves the points as they were.
 */
#include "engine/render/LineRenderer.h"

#include <fmt/format.h>

#include <stdexcept>

#include "engine/core/GameObject.h"

namespace engine {

void LineRenderer::SetPositionCount(int count) {
  // Must precede the cast below, which would turn -1 into a huge unsigned size.
  if (count < 0) {
    throw std::invalid_argument(
        fmt::format("LineRenderer \"{}\": {} is not a point count", name(), count));
  }
  positions_.resize(static_cast<std::size_t>(count));
}

void LineRenderer::CheckIndex(int index) const {
  if (index < 0 || index >= positionCount()) {
    throw std::out_of_range(
        fmt::format("LineRenderer \"{}\": point {} of {}", name(), index, positionCount()));
  }
}

void LineRenderer::SetPosition(int index, Vector3 position) {
  CheckIndex(index);
  positions_[static_cast<std::size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
  CheckIndex(index);
  return positions_[static_cast<std::size_t>(index)];
}

void LineRenderer::SetPositions(std::span<const Vector3> positions) {
  // The span must not view this line's own points, because assign overwrites that storage.
  positions_.assign(positions.begin(), positions.end());
}

}  // namespace engine
