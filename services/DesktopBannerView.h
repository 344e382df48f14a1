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
class DesktopBannerView final : public BannerView {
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
