/*
 * Plays the ad network with one timer thread and the window's focus. Initialize and Load queue
 * their answers on the timer, and banners share it for their own loads. App-state subscriptions
 * are forwarded to AppFocus through a map from this class's ids to the focus ids.
 */
#include "services/DesktopAdNetwork.h"

#include <utility>

#include "services/AppFocus.h"
#include "services/DesktopBannerView.h"
#include "services/DesktopFullScreenAd.h"

namespace services {

DesktopAdNetwork::DesktopAdNetwork(AdStandInSettings settings)
    : settings_(settings), timer_(std::make_shared<TimerThread>()) {}

DesktopAdNetwork::~DesktopAdNetwork() {
  for (const auto& [id, focusId] : focusIds_)
    AppFocus::Unsubscribe(focusId);
  // The timer's thread is joined when timer_ goes, before the settings and lock it reads.
  timer_.reset();
}

void DesktopAdNetwork::Initialize(InitDone done) {
  // Half the load delay: 0.75 s with the default of 1.5 s.
  timer_->After(settings_.loadDelaySeconds * 0.5,
                [done = std::move(done)] { done(std::string("desktop stand-in ready")); });
}

void DesktopAdNetwork::Load(AdFormat format, const std::string& unit, const AdRequest& /*request*/,
                            LoadDone done) {
  bool fails = false;
  {
    const std::lock_guard lock(mutex_);
    // The draw lies in [0, 1) and the comparison is strict, so a rate of 0 fails no load and a
    // rate of 1 fails them all.
    fails = std::uniform_real_distribution<double>(0.0, 1.0)(random_) < settings_.failureRate;
  }
  // Copied so that the callback needs nothing from this object when it runs.
  const double reward = settings_.rewardSeconds;
  timer_->After(settings_.loadDelaySeconds, [format, unit, fails, reward, done = std::move(done)] {
    if (fails) {
      done(nullptr, "No fill (desktop stand-in failure rate)");
      return;
    }
    done(std::make_shared<DesktopFullScreenAd>(format, unit, reward), "");
  });
}

std::shared_ptr<BannerView> DesktopAdNetwork::CreateBanner(const std::string& unit, AdSize /*size*/,
                                                           AdPosition position) {
  return std::make_shared<DesktopBannerView>(unit, position, timer_, settings_.loadDelaySeconds);
}

int DesktopAdNetwork::SubscribeAppState(AppStateListener listener) {
  const int focusId = AppFocus::Subscribe([listener = std::move(listener)](bool focused) {
    listener(focused ? AppState::Foreground : AppState::Background);
  });
  const std::lock_guard lock(mutex_);
  const int id = nextId_++;
  focusIds_[id] = focusId;
  return id;
}

void DesktopAdNetwork::UnsubscribeAppState(int id) {
  int focusId = 0;
  {
    const std::lock_guard lock(mutex_);
    const auto it = focusIds_.find(id);
    if (it == focusIds_.end()) return;
    focusId = it->second;
    focusIds_.erase(it);
  }
  // The map entry is already gone and the lock released, so AppFocus is not called while mutex_ is
  // held. An unknown or repeated id has returned above.
  AppFocus::Unsubscribe(focusId);
}

}  // namespace services
