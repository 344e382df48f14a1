/*
 * Reads the transform's x and y scale once at creation and uses that pair as the base of both
 * pointer tweens: entering goes to a fraction of it, leaving goes back to it.
 */
#include "game/ui/CustomButton.h"

#include "engine/core/Transform.h"
#include "engine/core/math/Vector3.h"
#include "engine/tween/Tweens.h"

namespace game {

void CustomButton::OnCreate() {
  Button::OnCreate();
  const engine::Vector3 scale = transform().localScale();
  defaultScale_ = {scale.x, scale.y};
}

void CustomButton::OnEnable() {
  Button::OnEnable();
  transform().SetLocalScale(engine::Vector3::One());
}

void CustomButton::OnPointerEnter(const engine::PointerEventData& eventData) {
  // The inside flag stays as it was too, since this returns before anything is updated.
  if (!IsInteractable()) return;
  Button::OnPointerEnter(eventData);
  isPointerInside_ = true;
  // A creation scale of 2 gives a hover target of 1.8 on that axis.
  engine::Tweens::Scale(
      *this, transform(),
      engine::Vector3{kHoverScale * defaultScale_.x, kHoverScale * defaultScale_.y, 0.0F},
      kScaleSeconds);
}

void CustomButton::OnPointerExit(const engine::PointerEventData& eventData) {
  if (!IsInteractable()) return;
  Button::OnPointerExit(eventData);
  isPointerInside_ = false;
  engine::Tweens::Scale(*this, transform(), engine::Vector3{defaultScale_.x, defaultScale_.y, 0.0F},
                        kScaleSeconds);
}

}  // namespace game
