/*
 * OnEnable measures the container, and OnDrag clamps the pointer to those limits, moves the handle
 * and updates `inversed`. A container resized while shown keeps its old limits until the next
 * enable.
 */
#include "game/ui/CartesianSlider.h"

#include <algorithm>
#include <optional>

#include "engine/core/math/Vector3.h"
#include "engine/ui/UiRect.h"

namespace game {

namespace {
float InverseLerp(float from, float to, float v) {
  // A container of zero size reads 0 instead of dividing by zero.
  return to == from ? 0.0F : std::clamp((v - from) / (to - from), 0.0F, 1.0F);
}
}  // namespace

void CartesianSlider::OnEnable() {
  if (const engine::RectTransform* box = container.Get()) {
    const engine::UiRect area = box->rect();
    limits_ = {area.width * 0.5F, area.height * 0.5F};
  }
}

void CartesianSlider::OnDrag(const engine::PointerEventData& eventData) {
  const engine::RectTransform& box = *container;
  const std::optional<engine::Vector2> local = box.ScreenPointToLocal(eventData.position);
  if (!local) return;  // the pad is edge-on to the screen
  const float x = std::clamp(local->x, -limits_.x, limits_.x);
  const float y = std::clamp(local->y, -limits_.y, limits_.y);
  handle->SetLocalPosition({x, y, 0.0F});
  // For a width of 200 the limit is 100: x = 50 gives (50 + 100) / 200 = 0.75, and x = 150 is
  // clamped to 100 and gives 1.
  inversed = {InverseLerp(-limits_.x, limits_.x, x), InverseLerp(-limits_.y, limits_.y, y)};
}

}  // namespace game
