#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>

#include "services/AdTypes.h"
#include "services/FullScreenAd.h"

namespace services {

// A scripted full-screen ad: the test decides when it is earned, closed, opened or paid, and
// from which thread.
class FakeFullScreenAd final : public FullScreenAd {
 public:
  FakeFullScreenAd(AdFormat format, std::string unit);

  AdFormat format;
  std::string unit;
  std::atomic<bool> canShow{true};  // cleared by Show, or by the test to mark it expired
  std::atomic<int> shows{0};
  std::atomic<bool> destroyed{false};
  std::atomic<bool> throwOnShow{false};

  bool CanShowAd() const override { return canShow; }
  void Show(std::function<void()> onReward) override;
  void Destroy() override { destroyed = true; }
  std::string ResponseInfo() const override { return "fake response for " + unit; }

  // The player earned the reward of the last Show (no-op without a reward callback).
  void EarnReward();
  void Close();

 private:
  std::mutex mutex_;
  std::function<void()> reward_;
};

}  // namespace services
