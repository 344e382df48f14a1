#pragma once

#include <memory>

#include "game/social/LoginInfo.h"

namespace game {

// The login of this run of the app; kept in memory only, never saved.
class UserLogin {
 public:
  // NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the run's login
  static inline std::shared_ptr<LoginInfo> data;
};

}  // namespace game
