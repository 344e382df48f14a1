#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace services {

// One loaded full-screen ad of the ad network. The network may raise the events and the reward
// callback on any thread; listeners hand them to the main thread themselves.
class FullScreenAd {
 public:
  virtual ~FullScreenAd() = default;

  // False once the ad was shown or has expired on the network's side.
  virtual bool CanShowAd() const = 0;
  // Shows it; `onReward` (rewarded kinds) runs when the player earned the reward.
  virtual void Show(std::function<void()> onReward) = 0;
  virtual void Destroy() = 0;
  // The network's description of the response, for the log.
  virtual std::string ResponseInfo() const = 0;

  std::function<void()> onOpened;
  std::function<void()> onClosed;
  std::function<void(const std::string& error)> onFailedToOpen;
  std::function<void(std::int64_t value, const std::string& currency)> onPaid;
  std::function<void()> onImpression;
  std::function<void()> onClicked;
};

}  // namespace services
