/*
 * Converts between a value and a handle position measured from the container's middle. SetValue
 * and OnEnable go from value to position, while pointer events go from position to value and then
 * call onChangeValue.
 */
#include "game/ui/Slider.h"

#include <algorithm>
#include <optional>

#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"

namespace game {

namespace {
float InverseLerp(float from, float to, float v) {
  // Equal ends, as with a container of zero width, give 0 instead of a division by zero.
  return to == from ? 0.0F : std::clamp((v - from) / (to - from), 0.0F, 1.0F);
}
}  // namespace

void Slider::OnEnable() {
  PlaceHandle();
}

void Slider::SetValue(float v) {
  value = std::clamp(v, 0.0F, 1.0F);
  PlaceHandle();
}

void Slider::PlaceHandle() {
  engine::RectTransform* box = container.Get();
  engine::RectTransform* knob = handle.Get();
  if (box == nullptr || knob == nullptr) return;
  // The width is read afresh each time, so a resized container is taken into account at the next
  // placement.
  limits_ = box->rect().width * 0.5F;
  // With a width of 200 and a value of 0.75, the handle goes to -100 + 150 = 50.
  knob->SetLocalPosition({-limits_ + 2.0F * limits_ * value, 0.0F, 0.0F});
}

void Slider::OnPointerDown(const engine::PointerEventData& eventData) {
  Follow(eventData);
}

void Slider::OnDrag(const engine::PointerEventData& eventData) {
  Follow(eventData);
}

void Slider::OnEndDrag(const engine::PointerEventData& /*eventData*/) {}

void Slider::Follow(const engine::PointerEventData& eventData) {
  engine::RectTransform& box = *container;
  limits_ = box.rect().width * 0.5F;
  const std::optional<engine::Vector2> local = box.ScreenPointToLocal(eventData.position);
  if (!local) return;  // the container is edge-on to the screen
  const float x = std::clamp(local->x, -limits_, limits_);
  handle->SetLocalPosition({x, 0.0F, 0.0F});
  // The reverse of PlaceHandle: x = 50 in a width of 200 gives 150 / 200 = 0.75.
  value = InverseLerp(-limits_, limits_, x);
  if (onChangeValue) onChangeValue(value);
}

}  // namespace game
