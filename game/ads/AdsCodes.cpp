/*
 * Loads the ad unit identifiers through Resources under the kAsset name.
 */
#include "game/ads/AdsCodes.h"

#include "engine/core/Resources.h"

namespace game {

std::optional<AdsCodes> AdsCodes::LoadAsset() {
  return engine::Resources::Load<AdsCodes>(kAsset);
}

}  // namespace game
