#include "game/store/DailyRewards.h"

#include <array>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Vector3.h"
#include "game/ads/Monetise.h"
#include "game/data/Save.h"

namespace game {

std::string DailyRewards::FormatSpan(std::int64_t ticks) {
  const long long seconds = ticks > 0 ? ticks / engine::Clock::kTicksPerSecond : 0;
  std::array<char, 32> out{};
  std::snprintf(out.data(), out.size(), "%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                seconds % 60);
  return out.data();
}

void DailyRewards::OnEnable() {
  if (!activated_) {
    activated_ = true;
    // A new save (0) may claim at once. Taking "now" here would leave the claim locked until
    // the clock moves past this instant, which a clock that stands still never does.
    const std::int64_t stored = Save::redeemAt();
    saved_ = stored >= 1 ? stored : 0;
  }
  PopupAnimations::OnEnable();
}

void DailyRewards::OnShown() {
  // Preloading the interstitial takes the place of the usual fade-in. The layers still come
  // back fully visible: the last dismissal faded the background out.
  StopFades();
  if (engine::CanvasGroup* back = background.Get()) back->alpha() = 1.0F;
  if (engine::CanvasGroup* front = foreground.Get()) {
    front->alpha() = 1.0F;
    front->transform().SetLocalScale(engine::Vector3::One());
  }
  if (Monetise::initialized && Monetise::intersticial) Monetise::intersticial->Load(false);
}

void DailyRewards::OnDisable() {
  if (Monetise::initialized && Monetise::intersticial) Monetise::intersticial->Show();
  PopupAnimations::OnDisable();
}

void DailyRewards::Update() {
  Refresh();
}

void DailyRewards::Refresh() {
  const std::int64_t now = engine::Clock::Now();
  const bool locked = now <= saved_;
  if (CustomButton* button = btn.Get()) button->gameObject().SetActive(!locked);
  if (engine::Text* label = time.Get()) {
    label->text() = locked ? kWaitText + FormatSpan(saved_ - now) : kAvailableText;
  }
}

void DailyRewards::Redeem() {
  if (MenuUI* controller = menu.Get()) {
    if (engine::AudioSource* source = controller->SFX.Get()) {
      source->clip = sfx;
      source->Play();
    }
  }
  const std::int64_t now = engine::Clock::Now();
  if (now <= saved_) return;
  const int rungs = static_cast<int>(rewards.size());
  if (rungs == 0) {
    engine::Log::Error("DailyRewards has no rungs; nothing to pay");
    return;
  }
  int level = Save::redeemLevel();
  // A damaged save must not index past the ladder: start it over.
  if (level < 0 || level >= rungs) {
    engine::Log::Warning("redeemLevel " + std::to_string(level) + " is outside the " +
                         std::to_string(rungs) + " rungs; starting over at rung 0");
    level = 0;
  }
  saved_ = now + kLockTicks;
  Save::redeemAt() = saved_;
  if (RewardIndicator* rung = rewards[static_cast<std::size_t>(level)].Get()) rung->GetReward();
  Save::redeemLevel() = level == rungs - 1 ? 0 : level + 1;
  Save::instance().SaveAll();
  Refresh();
}

}  // namespace game
