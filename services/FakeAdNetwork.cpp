/*
 * Queues initialisations and loads until a test finishes them, oldest first. Initialize and Load
 * store callbacks, and the Complete and Fail methods take one out and run it. App state listeners
 * live in a map and are called by RaiseAppState. The mutex guards the queues and listeners, and is
 * released before callbacks run so they can call back into this object.
 */
#include "services/FakeAdNetwork.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace services {

void FakeAdNetwork::Initialize(InitDone done) {
  ++initializeCalls;
  // The call is already counted, but a throwing one queues nothing to complete.
  if (throwOnInitialize) throw std::runtime_error("fake initialisation failure");
  const std::lock_guard lock(mutex_);
  inits_.push_back(std::move(done));
}

void FakeAdNetwork::Load(AdFormat format, const std::string& unit, const AdRequest& /*request*/,
                         LoadDone done) {
  const std::lock_guard lock(mutex_);
  // The log entry gets a null callback, so it does not keep the captured objects alive.
  loadLog.push_back(PendingLoad{format, unit, nullptr});
  pending_.push_back(PendingLoad{format, unit, std::move(done)});
}

std::shared_ptr<BannerView> FakeAdNetwork::CreateBanner(const std::string& unit, AdSize size,
                                                        AdPosition position) {
  auto banner = std::make_shared<FakeBannerView>(unit, size, position);
  banners.push_back(banner);
  return banner;
}

int FakeAdNetwork::SubscribeAppState(AppStateListener listener) {
  const std::lock_guard lock(mutex_);
  // Ids rise from 1 and are not reused, so the map's key order is also the subscription order.
  const int id = nextId_++;
  appState_[id] = std::move(listener);
  return id;
}

void FakeAdNetwork::UnsubscribeAppState(int id) {
  const std::lock_guard lock(mutex_);
  appState_.erase(id);
}

void FakeAdNetwork::CompleteInitialize(std::optional<std::string> status) {
  InitDone done;
  {
    const std::lock_guard lock(mutex_);
    if (inits_.empty()) throw std::logic_error("no pending initialisation");
    done = std::move(inits_.front());
    inits_.erase(inits_.begin());
  }
  done(std::move(status));
}

int FakeAdNetwork::PendingLoads() const {
  const std::lock_guard lock(mutex_);
  return static_cast<int>(pending_.size());
}

int FakeAdNetwork::PendingLoads(AdFormat format) const {
  const std::lock_guard lock(mutex_);
  return static_cast<int>(std::ranges::count_if(
      pending_, [format](const PendingLoad& p) { return p.format == format; }));
}

std::optional<FakeAdNetwork::PendingLoad> FakeAdNetwork::Take(AdFormat format) {
  const std::lock_guard lock(mutex_);
  // Load appends, so the first match is the oldest. With formats A, B, A queued, taking A leaves
  // B, A.
  const auto it =
      std::ranges::find_if(pending_, [format](const PendingLoad& p) { return p.format == format; });
  if (it == pending_.end()) return std::nullopt;
  PendingLoad load = std::move(*it);
  pending_.erase(it);
  return load;
}

std::shared_ptr<FakeFullScreenAd> FakeAdNetwork::CompleteLoad(AdFormat format) {
  std::optional<PendingLoad> load = Take(format);
  if (!load) throw std::logic_error("no pending load of that format");
  auto ad = std::make_shared<FakeFullScreenAd>(format, load->unit);
  // The exchange resets the flag, so it affects one ad. When no load is pending, the throw above
  // leaves it set.
  ad->throwOnShow = std::exchange(nextAdThrowsOnShow, false);
  load->done(ad, "");
  return ad;
}

void FakeAdNetwork::FailLoad(AdFormat format, const std::string& error) {
  std::optional<PendingLoad> load = Take(format);
  if (!load) throw std::logic_error("no pending load of that format");
  load->done(nullptr, error);
}

void FakeAdNetwork::RaiseAppState(AppState state) {
  // Calling from a copy lets listeners subscribe or unsubscribe meanwhile; one removed during the
  // round still gets this state.
  std::vector<AppStateListener> listeners;
  {
    const std::lock_guard lock(mutex_);
    for (const auto& [id, listener] : appState_)
      listeners.push_back(listener);
  }
  for (const auto& listener : listeners)
    listener(state);
}

}  // namespace services
