/*
 * Runs the ad's callbacks when a test calls Show, EarnReward or Close.
 */
#include "services/FakeFullScreenAd.h"

#include <utility>

namespace services {

FakeFullScreenAd::FakeFullScreenAd(AdFormat format, std::string unit)
    : format(format), unit(std::move(unit)) {}

void FakeFullScreenAd::Show(std::function<void()> onReward) {
  // A failing Show keeps the earlier reward, canShow and shows unchanged.
  if (throwOnShow) throw std::runtime_error("fake show failure");
  {
    const std::lock_guard lock(mutex_);
    reward_ = std::move(onReward);
  }
  canShow = false;
  ++shows;
  if (onOpened) onOpened();
}

void FakeFullScreenAd::EarnReward() {
  std::function<void()> reward;
  {
    const std::lock_guard lock(mutex_);
    // Copied, not moved, so calling this again repeats the reward.
    reward = reward_;
  }
  if (reward) reward();
}

void FakeFullScreenAd::Close() {
  if (onClosed) onClosed();
}

}  // namespace services
