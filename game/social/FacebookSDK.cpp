/*
 * Logs the player in through the social SDK or as a guest, and reports either through onLogin. A
 * Facebook login runs in stages: wait for the SDK, ask for permissions, fetch the profile, then
 * the picture, with both answers filling one shared record. SDK answers pass through OnMain, so
 * the component is touched on the main thread. The guest path needs no SDK and reports at once.
 */
#include "game/social/FacebookSDK.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Platform.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "game/social/PoliciesEndpoint.h"
#include "game/social/SecretRedactor.h"
#include "services/SocialSdk.h"

namespace game {

namespace {

// SDK callbacks may come from the SDK's threads; the component is only touched on the main
// thread, and not at all once it is gone.
void OnMain(const engine::Ref<FacebookSDK>& owner, std::function<void()> fn) {
  // On the main thread fn runs at once, possibly before the SDK call that was given it has
  // returned; from other threads it is queued with its owner.
  if (engine::MainThread::IsMainThread()) {
    if (owner) fn();
    return;
  }
  engine::MainThread::Post(owner, std::move(fn));
}

}  // namespace

std::string FacebookSDK::GuestName(const std::string& deviceId) {
  // An id shorter than three characters is used whole; "a1b2c3" gives the prefix plus "a1b".
  return kGuestPrefix + deviceId.substr(0, 3);
}

void FacebookSDK::Initialize() {
  services::SocialSdk& sdk = services::SocialSdk::Current();
  if (sdk.IsInitialized()) {
    sdk.ActivateApp();
  } else {
    const engine::Ref<FacebookSDK> self(*this);
    sdk.Init([self] { OnMain(self, [self] { self->InitCallback(); }); },
             [self](bool shown) { OnMain(self, [self, shown] { self->OnHideGame(shown); }); });
  }
  // Set without waiting for the SDK's answer, so a login begun meanwhile waits for this Init
  // rather than starting a second one.
  calledInitialize_ = true;
}

void FacebookSDK::InitCallback() {
  services::SocialSdk& sdk = services::SocialSdk::Current();
  if (sdk.IsInitialized()) {
    sdk.ActivateApp();
  } else {
    engine::Log::Info("Failed to Initialize the Facebook SDK");
  }
}

void FacebookSDK::OnHideGame(bool isGameShown) {
  // Scaled game time stands still while the game is hidden and runs at 1 once it is shown.
  engine::Time::timeScale() = isGameShown ? 1.0F : 0.0F;
}

void FacebookSDK::LoginWithFacebook() {
  StartRoutine(LoginRoutine());
}

engine::Routine FacebookSDK::LoginRoutine() {
  if (!calledInitialize_ && !services::SocialSdk::Current().IsInitialized()) Initialize();
  while (!services::SocialSdk::Current().IsInitialized())
    co_await engine::NextFrame();
  loginInfo_ = std::make_shared<LoginInfo>();
  const engine::Ref<FacebookSDK> self(*this);
  services::SocialSdk::Current().LogInWithReadPermissions(
      {"public_profile", "email", "user_friends", "openid"},
      [self](services::SocialLoginResult result) {
        OnMain(self, [self, result = std::move(result)] { self->AuthCallback(result); });
      });
}

void FacebookSDK::AuthCallback(const services::SocialLoginResult& result) {
  services::SocialSdk& sdk = services::SocialSdk::Current();
  // A cancelled or failed result is not a login, even while an earlier session is still open.
  if (!sdk.IsLoggedIn() || result.cancelled || !result.error.empty() || result.userId.empty()) {
    engine::Log::Info("User cancelled login");
    return;
  }
  const std::string id = result.userId;
  const engine::Ref<FacebookSDK> self(*this);
  // The record this login fills; a newer login started meanwhile gets a record of its own.
  const std::shared_ptr<LoginInfo> info = loginInfo_;
  // The picture is asked for only once the profile has arrived, and onLogin fires after both; the
  // lambdas hold `info`, which keeps the record alive even if loginInfo_ has moved on.
  sdk.Graph().Get(id, [self, info, id](services::GraphResult user) {
    OnMain(self, [self, info, id, user = std::move(user)] {
      info->user = UserInfo::FromJson(user.rawResult);
      services::SocialSdk::Current().Graph().Get(
          id + kPictureQuery, [self, info, id](services::GraphResult picture) {
            OnMain(self, [self, info, id, picture = std::move(picture)] {
              info->userImg = picture.texture;
              // Without a texture the login still goes through, only with no picture.
              if (info->userImg) info->userImg->name = id;
              info->type = LoginTypes::Facebook;
              engine::Log::Info("picture raw result: " + SecretRedactor::Redact(picture.rawResult));
              self->onLogin.Invoke(info);
            });
          });
    });
  });
}

void FacebookSDK::LoginAsGuest() {
  const std::string id = engine::Platform::deviceUniqueIdentifier();
  loginInfo_->user.id = id;
  loginInfo_->user.name = GuestName(id);
  loginInfo_->type = LoginTypes::Guest;
  onLogin.Invoke(loginInfo_);
}

void FacebookSDK::PoliciesLink() {
  if (const std::optional<std::string> url = PoliciesEndpoint::Url()) {
    engine::Platform::OpenURL(*url);
  }
}

}  // namespace game
