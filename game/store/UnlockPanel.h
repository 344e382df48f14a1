#pragma once

#include <functional>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "game/store/SellingCar.h"
#include "game/ui/PopupAnimations.h"

namespace game {

// The celebration popup for a newly bought car: its icon pulses in front of turning light
// rays while the unlock sound plays.
class UnlockPanel : public PopupAnimations {
 public:
  engine::Ref<engine::Transform> flare;  // light rays behind the icon
  engine::Ref<engine::Image> icon;
  engine::Ref<engine::AudioSource> source;  // added to this object on first use when empty
  std::shared_ptr<engine::AudioClip> unlockClip;

  static constexpr float kFlareDegrees = 180.0F;
  static constexpr float kFlareSeconds = 10.0F;
  static constexpr float kPulseScale = 1.1F;
  static constexpr float kPulseSeconds = 1.0F;

  // Shows the popup with the car's icon. `newOnDismiss` (may be empty) is what dismissing this
  // showing runs; an earlier car's action never carries over to it.
  void SetUlockable(const SellingCar& car, std::function<void()> newOnDismiss);
  void Dismis() override;

 protected:
  void OnShown() override;
  void OnDisable() override;

 private:
  void StopLoops();

  std::function<void()> onDismiss_;
};

}  // namespace game
