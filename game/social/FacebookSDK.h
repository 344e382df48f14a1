#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "game/social/LoginHandle.h"
#include "game/social/LoginInfo.h"
#include "services/SocialLoginResult.h"

namespace game {

// The login driver: guest login from the device id, or a social-network login that fetches the
// user's name, id and square picture. SDK callbacks are moved to the main thread first.
class FacebookSDK : public engine::Component {
 public:
  static constexpr const char* kGuestPrefix = "Visitante_";
  static constexpr const char* kPictureQuery = "/picture?type=square";

  LoginHandle onLogin;

  void Initialize();
  void InitCallback();
  void OnHideGame(bool isGameShown);
  // The login button.
  void LoginWithFacebook();
  void AuthCallback(const services::SocialLoginResult& result);
  void LoginAsGuest();
  void PoliciesLink();

  // "Visitante_" and the first three characters of the device id.
  static std::string GuestName(const std::string& deviceId);
  bool calledInitialize() const { return calledInitialize_; }

 private:
  engine::Routine LoginRoutine();

  std::shared_ptr<LoginInfo> loginInfo_ = std::make_shared<LoginInfo>();
  bool calledInitialize_ = false;
};

}  // namespace game
