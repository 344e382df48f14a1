#pragma once

#include <functional>
#include <memory>
#include <string>

#include "game/ads/AdOwner.h"
#include "services/FullScreenAd.h"

namespace game {

// The rewarded full-screen ad. A reward action runs on the main thread once the player earned
// the reward.
// NOLINTNEXTLINE(readability-identifier-naming): the ad wrappers carry this prefix
class m_RewardedVideo {
 public:
  using RewardAction = std::function<void()>;

  std::shared_ptr<services::FullScreenAd> rewardedAd;

  explicit m_RewardedVideo(std::string unit);

  bool initialized() const { return !adUnitId_.empty(); }
  void Load(RewardAction reward);
  void Show(RewardAction reward);

 private:
  void Fetch(RewardAction reward);

  std::string adUnitId_;
  AdOwner<m_RewardedVideo> Owner() { return AdOwner<m_RewardedVideo>(*this, life_); }
  // Expires with the wrapper, so late network callbacks find nothing to touch.
  std::shared_ptr<const bool> life_ = std::make_shared<const bool>(true);
};

}  // namespace game
