#pragma once

#include <memory>

#include "engine/core/Event.h"
#include "game/social/LoginInfo.h"

namespace game {

// Carries a completed login to its listeners.
class LoginHandle : public engine::Event<std::shared_ptr<LoginInfo>> {};

}  // namespace game
