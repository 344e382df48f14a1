#pragma once

#include <memory>
#include <string>

#include "game/ads/AdOwner.h"
#include "services/FullScreenAd.h"

namespace game {

// The full-screen ad between screens. One preloaded ad is shared by every instance.
// NOLINTNEXTLINE(readability-identifier-naming): the ad wrappers carry this prefix
class m_Interstitial {
 public:
  // NOLINTNEXTLINE(readability-identifier-naming,cppcoreguidelines-avoid-non-const-global-variables)
  static inline std::shared_ptr<services::FullScreenAd> _interstitialAd;

  explicit m_Interstitial(std::string unit);

  // The ad service is up and this format has a unit.
  bool initialized() const;
  void Load(bool showOnLoad);
  void Show();

  const std::string& unit() const { return adUnitId_; }

 private:
  std::string adUnitId_;
  AdOwner<m_Interstitial> Owner() { return AdOwner<m_Interstitial>(*this, life_); }
  // Expires with the wrapper, so late network callbacks find nothing to touch.
  std::shared_ptr<const bool> life_ = std::make_shared<const bool>(true);
};

}  // namespace game
