#pragma once

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/core/Record.h"

namespace game {

// The key the leaderboard service gave when a player name was first claimed: later entries
// under that name carry it, so no one else can post as that player.
struct PlayerKey {
  std::string name;  // the login's name
  std::string key;   // as the service gave it; a secret, never logged

  static constexpr auto Fields() {
    return std::tuple{engine::Field("name", &PlayerKey::name),
                      engine::Field("key", &PlayerKey::key)};
  }
  bool operator==(const PlayerKey&) const = default;
};

// Every name this device has claimed, file ".MVN_KEY".
struct PlayerKeys {
  static constexpr int kVersion = 1;

  int version = kVersion;
  std::vector<PlayerKey> keys;

  static constexpr auto Fields() {
    return std::tuple{engine::Field("version", &PlayerKeys::version),
                      engine::Field("keys", &PlayerKeys::keys)};
  }
  bool operator==(const PlayerKeys&) const = default;

  // The key of `name`, or empty when this device has none for it.
  std::string Find(std::string_view name) const;
  // Keeps `key` for `name`, replacing an older one.
  void Set(std::string_view name, std::string key);
};

}  // namespace game
