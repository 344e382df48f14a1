/*
 * Turns pointer callbacks and raw touches into onDrag and onPinch events. Press and drag callbacks
 * only record isPressing and slideInput, and Update raises the events from them while pressed; the
 * wheel raises onPinch directly. Fewer than two touches drag, two or more pinch.
 */
#include "game/gameplay/CustomMobileDrag.h"

#include "engine/input/Input.h"
#include "engine/input/Touch.h"
#include "engine/ui/PointerEventData.h"

namespace game {

void CustomMobileDrag::OnPointerDown(const engine::PointerEventData& /*eventData*/) {
  isPressing = true;
}

void CustomMobileDrag::OnPointerUp(const engine::PointerEventData& /*eventData*/) {
  isPressing = false;
}

void CustomMobileDrag::OnDrag(const engine::PointerEventData& eventData) {
  const float scale = customSensitivity / kPixelsPerUnit;
  // The axes swap because sideways movement turns about the vertical axis: at sensitivity 1, 40
  // pixels to the right give y = -2.
  slideInput = engine::Vector2{-eventData.delta.y * scale, -eventData.delta.x * scale};
}

void CustomMobileDrag::OnEndDrag(const engine::PointerEventData& /*eventData*/) {
  slideInput = engine::Vector2::Zero();
}

void CustomMobileDrag::OnScroll(const engine::PointerEventData& eventData) {
  onPinch.Invoke(-eventData.scrollDelta.y);
}

void CustomMobileDrag::Update() {
  touchCount = engine::Input::touchCount();
  if (!isPressing) return;
  // Raised every frame, so a finger resting after a slide keeps turning until it moves again.
  if (touchCount < 2) {
    onDrag.Invoke(slideInput);
    return;
  }
  const engine::Touch first = engine::Input::GetTouch(0);
  const engine::Touch second = engine::Input::GetTouch(1);
  // Taking each finger's delta off its position gives the gap between the fingers before this
  // move.
  const float previous =
      ((first.position - first.deltaPosition) - (second.position - second.deltaPosition))
          .magnitude();
  const float current = (first.position - second.position).magnitude();
  // A gap growing from 200 to 250 pixels gives 50 / -25 = -2, negative for a spread.
  onPinch.Invoke((current - previous) / kPinchPixelsPerUnit);
}

}  // namespace game
