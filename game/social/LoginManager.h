#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/social/FacebookSDK.h"
#include "game/social/LoginInfo.h"

namespace game {

// Switches between the login panel and the menu, and shows who is logged in.
class LoginManager : public engine::Component {
 public:
  engine::Ref<engine::Image> avatar;
  engine::Ref<engine::Text> name;
  engine::Ref<engine::GameObject> loginPanel;
  engine::Ref<engine::GameObject> menuPanel;
  engine::Ref<FacebookSDK> faceSdk;

  void Logout();
  // The listener of the login driver's onLogin.
  void ValidateLogin(const std::shared_ptr<LoginInfo>& info);

 protected:
  void Start() override;
};

}  // namespace game
