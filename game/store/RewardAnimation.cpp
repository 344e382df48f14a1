#include "game/store/RewardAnimation.h"

#include "engine/core/Clock.h"
#include "engine/core/math/Vector3.h"
#include "engine/tween/Tween.h"
#include "engine/tween/Tweens.h"
#include "game/data/Save.h"
#include "game/store/DailyRewards.h"

namespace game {

void RewardAnimation::OnEnable() {
  InvokeRepeating(
      "UpdateLabel", [this] { UpdateLabel(); }, kLabelSeconds, kLabelSeconds);
  // A stored time below 0 is no date; it reads as the earliest one, so the claim shows open.
  const std::int64_t stored = Save::redeemAt();
  saved_ = stored > 0 ? stored : 0;
  now_ = engine::Clock::Now();
  if (engine::Transform* target = animated.Get()) {
    engine::Tweens::Kill(*target);
    engine::Tweens::Scale(*this, *target, engine::Vector3::One() * kPulseScale, kPulseSeconds)
        .Loops(-1, engine::LoopType::kYoyo);
  }
}

void RewardAnimation::OnDisable() {
  CancelInvoke("UpdateLabel");
  // A hidden badge keeps no endless tween; the next showing starts a fresh one.
  if (engine::Transform* target = animated.Get()) engine::Tweens::Kill(*target);
}

void RewardAnimation::UpdateLabel() {
  now_ = engine::Clock::Now();
  if (engine::Text* label = counter.Get()) {
    label->text() = saved_ >= now_ ? DailyRewards::FormatSpan(saved_ - now_) : kClaimText;
  }
}

}  // namespace game
