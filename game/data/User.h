/*
 * Holds a plain record with defaults and lists its members by name, so that generic code can walk
 * them.
 */
#pragma once

#include <string>
#include <tuple>

#include "engine/core/Record.h"
#include "engine/core/math/Color.h"

namespace game {

// The player's profile, file ".MVN_USE".
struct User {
  std::string name = "Guest";
  std::string email;
  int age = 0;  // years
  engine::Color col = engine::Color::Clear();
  bool vip = false;

  // A new member needs an entry here to be listed; operator== picks it up by itself.
  static constexpr auto Fields() {
    return std::tuple{engine::Field("name", &User::name), engine::Field("email", &User::email),
                      engine::Field("age", &User::age), engine::Field("col", &User::col),
                      engine::Field("vip", &User::vip)};
  }
  bool operator==(const User&) const = default;
};

}  // namespace game
