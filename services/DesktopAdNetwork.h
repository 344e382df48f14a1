#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>

#include "services/AdNetwork.h"
#include "services/AdStandInSettings.h"
#include "services/TimerThread.h"

namespace services {

// The ad network on the desktop: loads finish after a delay on a thread of its own (some fail,
// by the configured rate), full-screen ads are overlays of the game's UI, banners a strip, and
// the window's focus stands for the app's background and foreground.
class DesktopAdNetwork final : public AdNetwork {
 public:
  explicit DesktopAdNetwork(AdStandInSettings settings = AdStandInSettings::Load());
  ~DesktopAdNetwork() override;
  DesktopAdNetwork(const DesktopAdNetwork&) = delete;
  DesktopAdNetwork& operator=(const DesktopAdNetwork&) = delete;
  DesktopAdNetwork(DesktopAdNetwork&&) = delete;
  DesktopAdNetwork& operator=(DesktopAdNetwork&&) = delete;

  void Initialize(InitDone done) override;
  void Load(AdFormat format, const std::string& unit, const AdRequest& request,
            LoadDone done) override;
  std::shared_ptr<BannerView> CreateBanner(const std::string& unit, AdSize size,
                                           AdPosition position) override;
  int SubscribeAppState(AppStateListener listener) override;
  void UnsubscribeAppState(int id) override;

  const AdStandInSettings& settings() const { return settings_; }
  // No more answers (the app is exiting): the timer's thread is joined.
  void Shutdown() { timer_->Stop(); }

 private:
  AdStandInSettings settings_;
  std::mutex mutex_;
  std::minstd_rand random_{20261224U};
  std::map<int, int> focusIds_;  // app-state id -> focus listener id
  int nextId_ = 1;
  std::shared_ptr<TimerThread> timer_;  // last: its thread stops before the rest goes
};

}  // namespace services
