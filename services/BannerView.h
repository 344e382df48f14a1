#pragma once

#include <functional>

#include "services/AdTypes.h"

namespace services {

// A banner strip of the ad network. `onLoaded` may be raised on any thread.
class BannerView {
 public:
  virtual ~BannerView() = default;
  virtual void Load(const AdRequest& request) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Destroy() = 0;
  virtual bool IsDestroyed() const = 0;

  std::function<void()> onLoaded;
};

}  // namespace services
