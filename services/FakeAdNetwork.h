#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "services/AdNetwork.h"
#include "services/FakeBannerView.h"
#include "services/FakeFullScreenAd.h"

namespace services {

// The ad network for tests: nothing completes until the test says so. Completions run on the
// thread that calls Complete/Fail/RaiseAppState, so a test can deliver them from a std::thread.
class FakeAdNetwork final : public AdNetwork {
 public:
  struct PendingLoad {
    AdFormat format = AdFormat::Interstitial;
    std::string unit;
    LoadDone done;
  };

  bool throwOnInitialize = false;
  bool nextAdThrowsOnShow = false;  // the next completed ad throws from Show
  int initializeCalls = 0;

  void Initialize(InitDone done) override;
  void Load(AdFormat format, const std::string& unit, const AdRequest& request,
            LoadDone done) override;
  std::shared_ptr<BannerView> CreateBanner(const std::string& unit, AdSize size,
                                           AdPosition position) override;
  int SubscribeAppState(AppStateListener listener) override;
  void UnsubscribeAppState(int id) override;

  // Finishes the oldest pending initialisation.
  void CompleteInitialize(std::optional<std::string> status);
  int PendingLoads() const;
  int PendingLoads(AdFormat format) const;
  // Finishes the oldest pending load of `format` with a fresh ad, which is returned.
  std::shared_ptr<FakeFullScreenAd> CompleteLoad(AdFormat format);
  void FailLoad(AdFormat format, const std::string& error);
  void RaiseAppState(AppState state);

  std::vector<std::shared_ptr<FakeBannerView>> banners;
  std::vector<PendingLoad> loadLog;  // every load asked for (done callbacks dropped)

 private:
  std::optional<PendingLoad> Take(AdFormat format);

  mutable std::mutex mutex_;
  std::vector<InitDone> inits_;
  std::vector<PendingLoad> pending_;
  std::map<int, AppStateListener> appState_;
  int nextId_ = 1;
};

}  // namespace services
