/*
 * Simulates a social login locally. A login opens the name dialog; confirming derives an id from
 * the name, hands both to the Graph client and reports success with a random token, while
 * cancelling clears the logged-in flag.
 */
#include "services/DesktopSocialSdk.h"

#include <cstdint>
#include <functional>
#include <random>
#include <utility>

#include "services/DesktopLoginDialog.h"

namespace services {

std::string DesktopSocialSdk::UserIdFor(const std::string& name) {
  // FNV-1a: stable across runs, unlike std::hash.
  std::uint64_t hash = 1469598103934665603ULL;
  // The unsigned char keeps bytes above 0x7F from sign-extending into the upper hash bits.
  for (const unsigned char c : name)
    hash = (hash ^ c) * 1099511628211ULL;
  // The range is 100000000000 to 999999999999, so an id has exactly 12 digits.
  return std::to_string(100000000000ULL + hash % 900000000000ULL);
}

void DesktopSocialSdk::Init(std::function<void()> onInitComplete,
                            std::function<void(bool isGameShown)> onHideGame) {
  initialized_ = true;
  if (onInitComplete) onInitComplete();
  (void)onHideGame;  // the dialog is part of the game's own screen: the game is never hidden
}

void DesktopSocialSdk::LogInWithReadPermissions(const std::vector<std::string>& /*permissions*/,
                                                LoginDone done) {
  // Shared because both lambdas need the one callback. They also capture this, so the SDK must
  // outlive the dialog.
  auto shared = std::make_shared<LoginDone>(std::move(done));
  DesktopLoginDialog::Create(
      [this, shared](const std::string& name) {
        const std::string id = UserIdFor(name);
        graph_.SetUser(id, name);
        loggedIn_ = true;
        std::random_device device;
        const std::string token = std::to_string(device()) + std::to_string(device());
        (*shared)(SocialLoginResult{false, "", id, token});
      },
      [this, shared] {
        loggedIn_ = false;
        (*shared)(SocialLoginResult{true, "", "", ""});
      });
}

}  // namespace services
