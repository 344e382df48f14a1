/*
 * Name lookups by exact, case-sensitive match; Set searches before appending, so it adds no second
 * entry for a name.
 */
#include "game/data/PlayerKeys.h"

#include <algorithm>
#include <utility>

namespace game {

std::string PlayerKeys::Find(std::string_view name) const {
  const auto it = std::find_if(keys.begin(), keys.end(),
                               [name](const PlayerKey& entry) { return entry.name == name; });
  // Returns a copy, which later changes to the list leave untouched; a stored empty key looks the
  // same as no entry.
  return it != keys.end() ? it->key : std::string();
}

void PlayerKeys::Set(std::string_view name, std::string key) {
  const auto it = std::find_if(keys.begin(), keys.end(),
                               [name](const PlayerKey& entry) { return entry.name == name; });
  if (it != keys.end()) {
    it->key = std::move(key);
    return;
  }
  keys.push_back(PlayerKey{std::string(name), std::move(key)});
}

}  // namespace game
