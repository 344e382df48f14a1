#pragma once

#include <string>
#include <vector>

#include "services/DesktopGraphClient.h"
#include "services/SocialSdk.h"

namespace services {

// The social SDK on the desktop: initialisation completes at once, a login asks for a name in
// a small dialog (or is cancelled), and the Graph answers for that name.
class DesktopSocialSdk final : public SocialSdk {
 public:
  bool IsInitialized() const override { return initialized_; }
  void Init(std::function<void()> onInitComplete,
            std::function<void(bool isGameShown)> onHideGame) override;
  void ActivateApp() override {}
  bool IsLoggedIn() const override { return loggedIn_; }
  void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                LoginDone done) override;
  GraphClient& Graph() override { return graph_; }

  // The user id the stand-in gives a name (stable, so the same name is the same user).
  static std::string UserIdFor(const std::string& name);

 private:
  bool initialized_ = false;
  bool loggedIn_ = false;
  DesktopGraphClient graph_;
};

}  // namespace services
