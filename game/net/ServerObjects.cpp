/*
 * Finds a template by linear scan; of two with equal names, the first wins.
 */
#include "game/net/ServerObjects.h"

namespace game {

std::int32_t ServerObjects::GetIndex(const engine::Prefab& objectTemplate) const {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].name == objectTemplate.name) return static_cast<std::int32_t>(i);
  }
  return -1;
}

}  // namespace game
