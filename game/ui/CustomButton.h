#pragma once

#include "engine/core/math/Vector2.h"
#include "engine/ui/Button.h"

namespace game {

// A button that shrinks slightly while the pointer is over it. While it is not interactable
// the pointer's coming and going is ignored entirely.
class CustomButton : public engine::Button {
 public:
  static constexpr float kHoverScale = 0.9F;
  static constexpr float kScaleSeconds = 0.05F;

  bool IsPointerInside() const { return isPointerInside_; }
  // True while the button is being pressed.
  bool Pressed() const { return isPressed(); }

  void OnPointerEnter(const engine::PointerEventData& eventData) override;
  void OnPointerExit(const engine::PointerEventData& eventData) override;

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  bool isPointerInside_ = false;
  engine::Vector2 defaultScale_{1.0F, 1.0F};  // x and y scale at creation
};

}  // namespace game
