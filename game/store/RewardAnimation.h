#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"

namespace game {

// The menu badge of the daily reward: pulses and counts down to the next claim, or invites
// the player to claim.
class RewardAnimation : public engine::Component {
 public:
  engine::Ref<engine::Transform> animated;
  engine::Ref<engine::Text> counter;

  static constexpr float kLabelSeconds = 0.5F;
  static constexpr float kPulseScale = 1.6F;
  static constexpr float kPulseSeconds = 3.0F;
  static constexpr const char* kClaimText = "Resgatar Agora!";

  void UpdateLabel();

  std::int64_t saved() const { return saved_; }
  std::int64_t now() const { return now_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::int64_t saved_ = 0;
  std::int64_t now_ = 0;
};

}  // namespace game
