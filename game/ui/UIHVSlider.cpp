/*
 * Keeps the handle's position and the 0..1 value pair in step, in both directions. Pointer events
 * turn a screen point into a handle position and a value and then notify, while SetValue and
 * enabling place the handle from the stored value silently. Both paths measure the rectangle
 * afresh, so neither relies on an earlier size.
 */
#include "game/ui/UIHVSlider.h"

#include <algorithm>
#include <optional>

#include "engine/core/math/Vector3.h"
#include "engine/ui/UiRect.h"

namespace game {

namespace {
float InverseLerp(float from, float to, float v) {
  // Equal ends, as in a square of zero width, give 0 instead of a division by zero.
  return to == from ? 0.0F : std::clamp((v - from) / (to - from), 0.0F, 1.0F);
}
}  // namespace

void UIHVSlider::OnEnable() {
  PlaceHandle();
}

void UIHVSlider::SetValue(engine::Vector2 v) {
  value = {std::clamp(v.x, 0.0F, 1.0F), std::clamp(v.y, 0.0F, 1.0F)};
  PlaceHandle();
}

void UIHVSlider::SetColor(engine::Color c) {
  color() = c;
}

void UIHVSlider::SetColor(float hue) {
  color() = engine::Color::HSVToRGB(hue, 1.0F, 1.0F);
}

void UIHVSlider::PlaceHandle() {
  const engine::RectTransform* square = rectTransform();
  engine::RectTransform* knob = handle.Get();
  if (square == nullptr || knob == nullptr) return;
  const engine::UiRect area = square->rect();
  limits_ = {area.width * 0.5F, area.height * 0.5F};
  // For a width of 200 and value.x of 0.75, x is −100 + 200 × 0.75 = 50; Follow maps 50 back to
  // 0.75.
  knob->SetLocalPosition(
      {-limits_.x + 2.0F * limits_.x * value.x, -limits_.y + 2.0F * limits_.y * value.y, 0.0F});
}

void UIHVSlider::OnPointerDown(const engine::PointerEventData& eventData) {
  Follow(eventData);
}

void UIHVSlider::OnDrag(const engine::PointerEventData& eventData) {
  Follow(eventData);
}

void UIHVSlider::Follow(const engine::PointerEventData& eventData) {
  const engine::RectTransform* square = rectTransform();
  if (square == nullptr) return;
  const engine::UiRect area = square->rect();
  limits_ = {area.width * 0.5F, area.height * 0.5F};
  const std::optional<engine::Vector2> local = square->ScreenPointToLocal(eventData.position);
  if (!local) return;  // the square is edge-on to the screen
  // A drag that leaves the square keeps working, with the handle held at the edge.
  const float x = std::clamp(local->x, -limits_.x, limits_.x);
  const float y = std::clamp(local->y, -limits_.y, limits_.y);
  handle->SetLocalPosition({x, y, 0.0F});
  value = {InverseLerp(-limits_.x, limits_.x, x), InverseLerp(-limits_.y, limits_.y, y)};
  if (onChange) onChange(value);
}

}  // namespace game
