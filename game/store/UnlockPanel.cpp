/*
 * SetUlockable shows the popup and stores the action for this showing. OnShown starts the sound
 * and two endless tweens, one on the rays and one on the icon, which StopLoops ends on hiding.
 * Dismis runs the stored action at most once.
 */
#include "game/store/UnlockPanel.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/math/Vector3.h"
#include "engine/tween/TweenState.h"
#include "engine/tween/Tweens.h"

namespace game {

void UnlockPanel::SetUlockable(const SellingCar& car, std::function<void()> newOnDismiss) {
  Show();
  if (engine::Image* picture = icon.Get()) picture->sprite() = car.icon;
  onDismiss_ = std::move(newOnDismiss);
}

void UnlockPanel::StopLoops() {
  if (engine::Transform* rays = flare.Get()) engine::Tweens::Kill(*rays);
  if (engine::Image* picture = icon.Get()) engine::Tweens::Kill(picture->transform());
}

void UnlockPanel::OnShown() {
  StopFades();
  // A second showing without a hide in between would otherwise stack new endless loops on the
  // running ones.
  StopLoops();
  if (!source) {
    auto& added = gameObject().AddComponent<engine::AudioSource>();
    // Only the explicit Play below should start the sound.
    added.playOnAwake = false;
    source = engine::Ref<engine::AudioSource>(added);
  }
  source->clip = unlockClip;
  source->Play();
  if (engine::CanvasGroup* back = background.Get()) back->alpha() = 1.0F;
  if (engine::Transform* rays = flare.Get()) {
    engine::Vector3 end = rays->localEulerAngles();
    end.z = kFlareDegrees;
    engine::Tweens::RotateLocal(*this, *rays, end, kFlareSeconds, engine::RotateMode::kFull)
        .Loops(-1, engine::LoopType::kRestart);
  }
  if (engine::Image* picture = icon.Get()) {
    // The icon grows to 1.1 in one second and shrinks back in the next, so a full beat takes two.
    engine::Tweens::Scale(*this, picture->transform(), engine::Vector3::One() * kPulseScale,
                          kPulseSeconds)
        .Loops(-1, engine::LoopType::kYoyo);
  }
}

void UnlockPanel::OnDisable() {
  // Endless loops on a hidden popup would only cost time.
  StopLoops();
  PopupAnimations::OnDisable();
}

void UnlockPanel::Dismis() {
  PopupAnimations::Dismis();
  // The member is emptied before the action runs, so the action can open the popup again with a
  // new one, and a repeated dismissal runs nothing.
  std::function<void()> action = std::exchange(onDismiss_, nullptr);
  if (action) action();
}

}  // namespace game
