#pragma once

#include <memory>
#include <string>

#include "game/ads/AdOwner.h"
#include "services/AdTypes.h"
#include "services/BannerView.h"

namespace game {

// The banner strip: created on Show, destroyed on Hide.
// NOLINTNEXTLINE(readability-identifier-naming): the ad wrappers carry this prefix
class m_Banner {
 public:
  std::shared_ptr<services::BannerView> ad;
  std::string adUnitId;
  services::AdSize size;
  services::AdPosition position = services::AdPosition::Top;

  m_Banner(std::string unit, services::AdSize size, services::AdPosition position);

  bool initialized() const { return !adUnitId.empty(); }
  void Show();
  void Init(bool showOnInit);
  void Hide();

 private:
  AdOwner<m_Banner> Owner() { return AdOwner<m_Banner>(*this, life_); }
  // Expires with the wrapper, so late network callbacks find nothing to touch.
  std::shared_ptr<const bool> life_ = std::make_shared<const bool>(true);
};

}  // namespace game
