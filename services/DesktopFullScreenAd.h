#pragma once

#include <functional>
#include <string>

#include "services/AdTypes.h"
#include "services/FullScreenAd.h"

namespace services {

// A stand-in full-screen ad: Show (main thread) puts a DesktopAdOverlay on screen.
class DesktopFullScreenAd final : public FullScreenAd {
 public:
  DesktopFullScreenAd(AdFormat format, std::string unit, double rewardSeconds);

  bool CanShowAd() const override { return !shown_ && !destroyed_; }
  void Show(std::function<void()> onReward) override;
  void Destroy() override { destroyed_ = true; }
  std::string ResponseInfo() const override;

  static const char* KindText(AdFormat format);

 private:
  AdFormat format_;
  std::string unit_;
  double rewardSeconds_;
  bool shown_ = false;
  bool destroyed_ = false;
};

}  // namespace services
