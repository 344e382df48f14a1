#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "game/ads/AdOwner.h"
#include "services/AdNetwork.h"
#include "services/AdTypes.h"
#include "services/FullScreenAd.h"

namespace game {

// The ad shown when the app comes back to the foreground: loaded on the way to the background,
// shown on return while under four hours old.
// NOLINTNEXTLINE(readability-identifier-naming): the ad wrappers carry this prefix
class m_AppOpen {
 public:
  // A stored ad is not shown once it is this old.
  static constexpr std::int64_t kExpiryTicks = 4LL * 60 * 60 * 10'000'000;
  // Before construction assigns the configured unit: the network's test unit for this format.
  static constexpr const char* kTestUnit = "test-app-open-unit";

  explicit m_AppOpen(std::string unit);
  ~m_AppOpen();
  m_AppOpen(const m_AppOpen&) = delete;
  m_AppOpen& operator=(const m_AppOpen&) = delete;
  m_AppOpen(m_AppOpen&&) = delete;
  m_AppOpen& operator=(m_AppOpen&&) = delete;

  bool IsAdAvailable() const;
  void Show();
  void OnAppStateChanged(services::AppState state);
  void LoadAd();

  std::int64_t expireTime() const { return _expireTime; }
  const std::string& unit() const { return AD_UNIT_ID; }

 private:
  std::string AD_UNIT_ID = kTestUnit;                  // NOLINT(readability-identifier-naming)
  std::shared_ptr<services::FullScreenAd> _appOpenAd;  // NOLINT(readability-identifier-naming)
  std::int64_t _expireTime = 0;  // NOLINT(readability-identifier-naming): local clock ticks
  std::shared_ptr<services::AdNetwork> network_;  // the notifier subscribed to
  int subscription_ = 0;
  AdOwner<m_AppOpen> Owner() { return AdOwner<m_AppOpen>(*this, life_); }
  // Expires with the wrapper, so late network callbacks find nothing to touch.
  std::shared_ptr<const bool> life_ = std::make_shared<const bool>(true);
};

}  // namespace game
