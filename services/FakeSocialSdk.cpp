/*
 * Stores the init callbacks and queues logins until a test finishes them. CompleteLogin and
 * CancelLogin share TakeLogin, which removes the oldest under the mutex, and callbacks run after
 * it is released.
 */
#include "services/FakeSocialSdk.h"

#include <stdexcept>
#include <utility>

namespace services {

void FakeSocialSdk::Init(std::function<void()> onInitComplete,
                         std::function<void(bool isGameShown)> onHideGame) {
  ++initCalls;
  const std::lock_guard lock(mutex_);
  // A second Init replaces both callbacks, whereas logins queue up.
  initDone_ = std::move(onInitComplete);
  hideGame_ = std::move(onHideGame);
}

void FakeSocialSdk::LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                             LoginDone done) {
  const std::lock_guard lock(mutex_);
  lastPermissions = permissions;
  logins_.push_back(std::move(done));
}

void FakeSocialSdk::CompleteInit(bool succeeded) {
  std::function<void()> done;
  {
    const std::lock_guard lock(mutex_);
    // Copied, so a test can complete initialisation more than once, such as a failure followed by
    // a success.
    done = initDone_;
  }
  if (!done) throw std::logic_error("Init was not called");
  // Set first so the callback already sees the outcome through IsInitialized.
  initialized = succeeded;
  done();
}

void FakeSocialSdk::RaiseHideGame(bool isGameShown) {
  std::function<void(bool)> hide;
  {
    const std::lock_guard lock(mutex_);
    hide = hideGame_;
  }
  if (hide) hide(isGameShown);
}

int FakeSocialSdk::PendingLogins() const {
  const std::lock_guard lock(mutex_);
  return static_cast<int>(logins_.size());
}

SocialSdk::LoginDone FakeSocialSdk::TakeLogin() {
  const std::lock_guard lock(mutex_);
  if (logins_.empty()) throw std::logic_error("no pending login");
  LoginDone done = std::move(logins_.front());
  logins_.erase(logins_.begin());
  return done;
}

void FakeSocialSdk::CompleteLogin(const std::string& userId, const std::string& token) {
  LoginDone done = TakeLogin();
  // Set before the callback, which may check IsLoggedIn.
  loggedIn = true;
  done(SocialLoginResult{false, "", userId, token});
}

void FakeSocialSdk::CancelLogin() {
  LoginDone done = TakeLogin();
  // A cancel leaves loggedIn as it was, so an earlier login still counts.
  done(SocialLoginResult{true, "", "", ""});
}

}  // namespace services
