#pragma once

#include <memory>
#include <optional>

#include "engine/audio/AudioClip.h"
#include "game/ads/AdsCodes.h"
#include "kit/SingleInstance.h"

namespace game {

// Starts the ad service when created and owns the rewarded-coins button.
class MonetiseInitializer : public kit::SingleInstance<MonetiseInitializer> {
 public:
  static constexpr int kRewardCoins = 3000;

  std::optional<AdsCodes> codes;  // the asset when not set in the scene
  std::shared_ptr<engine::AudioClip> cash;

  // The rewarded-coins button: a rewarded ad that pays 3000 coins when earned.
  void _3KButton();  // NOLINT(readability-identifier-naming): button binding name
  void RequestIntersticial() {}
  void ShowIntersticial() {}

 protected:
  void OnCreate() override;
};

}  // namespace game
