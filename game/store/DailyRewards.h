#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Clock.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "game/store/RewardIndicator.h"
#include "game/ui/CustomButton.h"
#include "game/ui/MenuUI.h"
#include "game/ui/PopupAnimations.h"

namespace game {

// The daily reward popup: pays the ladder one rung per claim and then locks claiming for an
// hour. The schedule lives in the save (redeemAt, redeemLevel), so it survives restarts.
class DailyRewards : public PopupAnimations {
 public:
  engine::Ref<engine::Text> time;
  engine::Ref<CustomButton> btn;  // hidden while locked
  engine::Ref<MenuUI> menu;       // its SFX source plays the claim sound
  std::shared_ptr<engine::AudioClip> sfx;
  std::vector<engine::Ref<RewardIndicator>> rewards;

  static constexpr std::int64_t kLockTicks = engine::Clock::kTicksPerHour;
  static constexpr const char* kWaitText = "Aguarde!\n";
  static constexpr const char* kAvailableText = "Resgate disponível";

  // The claim: plays the sound, then pays the current rung when unlocked.
  void Redeem();
  // Next claim time kept in memory (ticks).
  std::int64_t saved() const { return saved_; }

  // hh:mm:ss of a tick span (negative spans read as zero).
  static std::string FormatSpan(std::int64_t ticks);

 protected:
  void OnEnable() override;
  void OnShown() override;
  void OnDisable() override;
  void Update() override;

 private:
  void Refresh();

  std::int64_t saved_ = 0;
  bool activated_ = false;
};

}  // namespace game
