#pragma once

#include <string>
#include <string_view>
#include <tuple>

#include "engine/core/Record.h"

namespace game {

// The logged-in user's name and id.
struct UserInfo {
  std::string name;
  std::string id;

  // Read from the user request's JSON text by key; text that is not such JSON gives what could
  // be read (nothing for plain garbage), logged.
  static UserInfo FromJson(std::string_view text);

  static constexpr auto Fields() {
    return std::tuple{engine::Field("name", &UserInfo::name), engine::Field("id", &UserInfo::id)};
  }
  bool operator==(const UserInfo&) const = default;
};

}  // namespace game
