#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/math/Vector2.h"
#include "engine/ui/PointerHandlers.h"

namespace game {

// A finger's slide: x turns about the horizontal axis, y about the vertical one.
using DragEvent = engine::Event<engine::Vector2>;
// A pinch: negative when the fingers spread.
using PinchEvent = engine::Event<float>;

// A touch area that turns finger movement into drag and pinch events for cameras and maps.
// The mouse drags like a finger; its wheel pinches (a step up spreads).
class CustomMobileDrag : public engine::Component,
                         public engine::PointerDownHandler,
                         public engine::PointerUpHandler,
                         public engine::DragHandler,
                         public engine::EndDragHandler,
                         public engine::ScrollHandler {
 public:
  bool isPressing = false;
  DragEvent onDrag;
  PinchEvent onPinch;
  float customSensitivity = 1.0F;
  engine::Vector2 slideInput;  // degrees-ish per frame, raised every frame while pressed
  int touchCount = 0;          // fingers seen last frame

  static constexpr float kPixelsPerUnit = 20.0F;
  static constexpr float kPinchPixelsPerUnit = -25.0F;

  void OnPointerDown(const engine::PointerEventData& eventData) override;
  void OnPointerUp(const engine::PointerEventData& eventData) override;
  void OnDrag(const engine::PointerEventData& eventData) override;
  void OnEndDrag(const engine::PointerEventData& eventData) override;
  void OnScroll(const engine::PointerEventData& eventData) override;

 protected:
  void Update() override;
};

}  // namespace game
