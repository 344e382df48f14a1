#include "app/DemoAdNetwork.h"

#include <utility>

#include "services/DesktopBannerView.h"
#include "services/DesktopFullScreenAd.h"

namespace app {

void DemoAdNetwork::After(double seconds, std::function<void()> complete) {
  pending_.push_back({now_ + seconds, std::move(complete)});
}

void DemoAdNetwork::Initialize(InitDone done) {
  After(kInitSeconds, [done = std::move(done)] { done(std::string("demo stand-in ready")); });
}

void DemoAdNetwork::Load(services::AdFormat format, const std::string& unit,
                         const services::AdRequest& /*request*/, LoadDone done) {
  After(kLoadSeconds, [format, unit, done = std::move(done)] {
    done(std::make_shared<services::DesktopFullScreenAd>(format, unit, kRewardSeconds), "");
  });
}

std::shared_ptr<services::BannerView> DemoAdNetwork::CreateBanner(const std::string& unit,
                                                                  services::AdSize /*size*/,
                                                                  services::AdPosition position) {
  // Without a timer the strip never raises its loaded event, as the desktop one behaves today
  // (it copies the handler before the game sets it).
  return std::make_shared<services::DesktopBannerView>(unit, position, nullptr, kLoadSeconds);
}

int DemoAdNetwork::SubscribeAppState(AppStateListener listener) {
  const int id = nextId_++;
  appState_[id] = std::move(listener);
  return id;
}

void DemoAdNetwork::UnsubscribeAppState(int id) {
  appState_.erase(id);
}

void DemoAdNetwork::Advance(double seconds) {
  now_ += seconds;
  // A completion may ask for more; those wait for a later call.
  std::vector<Pending> due;
  std::vector<Pending> later;
  for (Pending& p : pending_)
    (p.due <= now_ ? due : later).push_back(std::move(p));
  pending_ = std::move(later);
  for (Pending& p : due)
    p.complete();
}

}  // namespace app
