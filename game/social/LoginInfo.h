#pragma once

#include <memory>

#include "engine/render/Texture.h"
#include "game/social/LoginTypes.h"
#include "game/social/UserInfo.h"

namespace game {

// One login: how, who, and the profile picture (named after the user id) when there is one.
// Shared by reference, like the record the scene's listeners receive.
struct LoginInfo {
  LoginTypes type = LoginTypes::Undefined;
  UserInfo user;
  std::shared_ptr<engine::Texture> userImg;
};

}  // namespace game
