/*
 * Drives a popup's entrance from activation: Show switches the object on, OnEnable calls OnShown,
 * and OnShown chains the foreground's tweens to the end of the background's fade.
 */
#include "game/ui/PopupAnimations.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

namespace game {

void PopupAnimations::Show() {
  StopFades();
  // An object that is already active must be switched off first, since activating it again
  // wouldn't be a change and the entrance depends on OnEnable.
  if (gameObject().activeSelf()) gameObject().SetActive(false);
  gameObject().SetActive(true);
}

void PopupAnimations::OnEnable() {
  OnShown();
}

void PopupAnimations::StopFades() {
  if (engine::CanvasGroup* back = background.Get()) engine::Tweens::Kill(*back);
  if (engine::CanvasGroup* front = foreground.Get()) {
    engine::Tweens::Kill(*front);
    // The scale tween targets the transform, not the canvas group, so it has to be stopped
    // separately.
    engine::Tweens::Kill(front->transform());
  }
}

void PopupAnimations::OnShown() {
  StopFades();
  engine::CanvasGroup& back = *background;
  engine::CanvasGroup& front = *foreground;
  // Both layers start invisible, so the foreground stays hidden while the background fades in.
  back.alpha() = 0.0F;
  front.alpha() = 0.0F;
  front.transform().SetLocalScale(engine::Vector3::One() * kStartScale);
  engine::Tweens::Fade(*this, back, 1.0F, kBackgroundInSeconds).OnComplete([this] {
    engine::CanvasGroup& layer = *foreground;
    engine::Tweens::Fade(*this, layer, 1.0F, kForegroundInSeconds);
    engine::Tweens::Scale(*this, layer.transform(), engine::Vector3::One(), kForegroundInSeconds);
  });
}

void PopupAnimations::Dismis() {
  engine::Tweens::Fade(*this, *background, 0.0F, kDismissSeconds).OnComplete([this] {
    gameObject().SetActive(false);
  });
}

}  // namespace game
