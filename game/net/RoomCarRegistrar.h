#pragma once

#include <memory>
#include <string>

#include "kit/PlayerInitializer.h"

namespace game {

class GameStoreScriptable;

// Puts the player's car on the room: every car the target manager hands over (the first, and
// one bought in the shop) gets a CarSync and registers under its catalog index, which is the
// template the other players build it from.
class RoomCarRegistrar : public kit::PlayerInitializer {
 public:
  std::shared_ptr<const GameStoreScriptable> catalog;  // the room's car templates, in order
  std::string loginName;                               // shown on the others' name tags

  bool Initialize(engine::Ref<kit::VehicleController> target) override;
};

}  // namespace game
