#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "services/AdTypes.h"
#include "services/BannerView.h"
#include "services/FullScreenAd.h"

namespace services {

// The mobile ad network's client SDK, by the roles the game uses. Every completion may arrive
// on a thread of the network's own; the game moves it to the main thread.
class AdNetwork {
 public:
  using InitDone = std::function<void(std::optional<std::string> status)>;
  // The loaded ad, or null with the error's text.
  using LoadDone = std::function<void(std::shared_ptr<FullScreenAd> ad, std::string error)>;
  using AppStateListener = std::function<void(AppState state)>;

  virtual ~AdNetwork() = default;

  // Starts the SDK; may throw.
  virtual void Initialize(InitDone done) = 0;
  virtual void Load(AdFormat format, const std::string& unit, const AdRequest& request,
                    LoadDone done) = 0;
  virtual std::shared_ptr<BannerView> CreateBanner(const std::string& unit, AdSize size,
                                                   AdPosition position) = 0;
  // The application-state notifier. Returns an id for Unsubscribe.
  virtual int SubscribeAppState(AppStateListener listener) = 0;
  virtual void UnsubscribeAppState(int id) = 0;

  // The network the game talks to: the one set, else the desktop stand-in.
  static AdNetwork& Current();
  // The same, shared: holders that outlive a scene keep the network they subscribed to.
  static std::shared_ptr<AdNetwork> Shared();
  // Tests (and the app) install their own; null restores the stand-in.
  static void SetCurrent(std::shared_ptr<AdNetwork> network);
};

}  // namespace services
