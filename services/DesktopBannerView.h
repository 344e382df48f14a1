#pragma once

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "services/AdTypes.h"
#include "services/BannerView.h"

namespace services {

class TimerThread;

// A stand-in banner: a strip across the top (or bottom) of the screen, shown on the main thread.
// Made by std::make_shared (the desktop ad network does), so a pending load can tell whether the
// view is still there.
class DesktopBannerView final : public BannerView,
                                public std::enable_shared_from_this<DesktopBannerView> {
 public:
  static constexpr const char* kText = "Publicidade de teste";
  static constexpr float kHeight = 70.0F;  // reference pixels, the room panels leave for it

  DesktopBannerView(std::string unit, AdPosition position, std::shared_ptr<TimerThread> timer,
                    double loadDelaySeconds);

  void Load(const AdRequest& request) override;
  void Show() override;
  void Hide() override;
  void Destroy() override;
  bool IsDestroyed() const override { return destroyed_; }

 private:
  std::string unit_;
  AdPosition position_;
  std::weak_ptr<TimerThread> timer_;
  double loadDelaySeconds_;
  engine::Ref<engine::GameObject> strip_;
  bool destroyed_ = false;
};

}  // namespace services
