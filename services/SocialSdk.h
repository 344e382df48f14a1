#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "services/GraphClient.h"
#include "services/SocialLoginResult.h"

namespace services {

// The social network's client SDK, by the roles the login uses. Callbacks may arrive on any
// thread; the game moves them to the main thread.
class SocialSdk {
 public:
  using LoginDone = std::function<void(SocialLoginResult result)>;

  virtual ~SocialSdk() = default;

  virtual bool IsInitialized() const = 0;
  // `onHideGame(isGameShown)` tells when the SDK's own screens cover the game.
  virtual void Init(std::function<void()> onInitComplete,
                    std::function<void(bool isGameShown)> onHideGame) = 0;
  virtual void ActivateApp() = 0;
  virtual bool IsLoggedIn() const = 0;
  virtual void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                        LoginDone done) = 0;
  virtual GraphClient& Graph() = 0;

  // The SDK the game talks to: the one set, else the desktop stand-in.
  static SocialSdk& Current();
  // Tests install their own; null restores the stand-in.
  static void SetCurrent(std::shared_ptr<SocialSdk> sdk);
};

}  // namespace services
