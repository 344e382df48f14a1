#pragma once

#include <string>

#include "services/AdTypes.h"
#include "services/BannerView.h"

namespace services {

// A scripted banner: the test raises its loaded event and can make Hide throw.
class FakeBannerView final : public BannerView {
 public:
  FakeBannerView(std::string unit, AdSize size, AdPosition position);

  std::string unit;
  AdSize size;
  AdPosition position;
  int loads = 0;
  bool visible = false;
  bool destroyed = false;
  bool throwOnHide = false;

  void Load(const AdRequest& request) override;
  void Show() override { visible = true; }
  void Hide() override;
  void Destroy() override {
    destroyed = true;
    visible = false;
  }
  bool IsDestroyed() const override { return destroyed; }

  void FinishLoading() {
    if (onLoaded) onLoaded();
  }
};

}  // namespace services
