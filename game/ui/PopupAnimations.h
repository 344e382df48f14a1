#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/CanvasGroup.h"

namespace game {

// Base of every popup: a background layer faded in, then a foreground faded and scaled in;
// Dismis fades the background out and hides the popup.
class PopupAnimations : public engine::Component {
 public:
  engine::Ref<engine::CanvasGroup> background;
  engine::Ref<engine::CanvasGroup> foreground;

  static constexpr float kBackgroundInSeconds = 0.15F;
  static constexpr float kForegroundInSeconds = 0.2F;
  static constexpr float kDismissSeconds = 0.25F;
  static constexpr float kStartScale = 0.6F;

  // Shows the popup; one already up (or still fading out) starts its entrance again, so a
  // pending dismissal cannot hide it afterwards.
  void Show();
  virtual void Dismis();

 protected:
  void OnEnable() override;
  // The entrance; derived popups with their own replace it.
  virtual void OnShown();
  // Stops this popup's layer fades (an entrance or a dismissal still running).
  void StopFades();
};

}  // namespace game
