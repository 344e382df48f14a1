#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "services/AdNetwork.h"

namespace app {

// The desktop ad stand-in on the game's clock: the same overlays and banner, but the network
// starts and fills ads after so many seconds of simulated time instead of wall-clock time on a
// timer thread. A scripted session then meets every ad at the same frame on every run and in
// every build, however fast the machine steps its frames.
class DemoAdNetwork final : public services::AdNetwork {
 public:
  static constexpr double kInitSeconds = 0.75;
  static constexpr double kLoadSeconds = 1.5;
  static constexpr double kRewardSeconds = 5.0;

  void Initialize(InitDone done) override;
  void Load(services::AdFormat format, const std::string& unit, const services::AdRequest& request,
            LoadDone done) override;
  std::shared_ptr<services::BannerView> CreateBanner(const std::string& unit, services::AdSize size,
                                                     services::AdPosition position) override;
  int SubscribeAppState(AppStateListener listener) override;
  void UnsubscribeAppState(int id) override;

  // Moves the network's clock on and completes, in request order, what has come due.
  void Advance(double seconds);

 private:
  struct Pending {
    double due = 0.0;
    std::function<void()> complete;
  };
  void After(double seconds, std::function<void()> complete);

  double now_ = 0.0;
  std::vector<Pending> pending_;  // in request order
  std::map<int, AppStateListener> appState_;
  int nextId_ = 1;
};

}  // namespace app
