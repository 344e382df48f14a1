#pragma once

#include <functional>
#include <memory>
#include <string>

#include "game/ads/AdOwner.h"
#include "services/FullScreenAd.h"

namespace game {

// The rewarded ad of the interstitial kind; no placement shows it, it is only kept loaded.
// NOLINTNEXTLINE(readability-identifier-naming): the ad wrappers carry this prefix
class m_RewardedInterstitial {
 public:
  using RewardAction = std::function<void()>;

  std::shared_ptr<services::FullScreenAd> rewardedAd;

  explicit m_RewardedInterstitial(std::string unit);

  void Load(RewardAction reward);
  void KeepLoaded() { Load(nullptr); }
  void Show(RewardAction reward);

 private:
  std::string adUnitId_;
  AdOwner<m_RewardedInterstitial> Owner() { return AdOwner<m_RewardedInterstitial>(*this, life_); }
  // Expires with the wrapper, so late network callbacks find nothing to touch.
  std::shared_ptr<const bool> life_ = std::make_shared<const bool>(true);
};

}  // namespace game
