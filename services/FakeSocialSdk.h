#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "services/FakeGraphClient.h"
#include "services/SocialSdk.h"

namespace services {

// The social SDK for tests: initialisation and logins finish when the test says so.
class FakeSocialSdk final : public SocialSdk {
 public:
  std::atomic<bool> initialized{false};
  std::atomic<bool> loggedIn{false};
  std::atomic<int> activations{0};
  std::atomic<int> initCalls{0};
  std::vector<std::string> lastPermissions;
  FakeGraphClient graph;

  bool IsInitialized() const override { return initialized; }
  void Init(std::function<void()> onInitComplete,
            std::function<void(bool isGameShown)> onHideGame) override;
  void ActivateApp() override { ++activations; }
  bool IsLoggedIn() const override { return loggedIn; }
  void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                LoginDone done) override;
  GraphClient& Graph() override { return graph; }

  // Runs the init-complete callback, with the SDK initialized or not.
  void CompleteInit(bool succeeded);
  void RaiseHideGame(bool isGameShown);
  int PendingLogins() const;
  // Finishes the oldest login: a user with this id (and a token), or a cancel.
  void CompleteLogin(const std::string& userId, const std::string& token);
  void CancelLogin();

 private:
  LoginDone TakeLogin();

  mutable std::mutex mutex_;
  std::function<void()> initDone_;
  std::function<void(bool)> hideGame_;
  std::vector<LoginDone> logins_;
};

}  // namespace services
