#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace game {

// One entry of the room browser's list: the room's name, its occupancy and a button.
class RoomEntry : public engine::Component {
 public:
  engine::Ref<engine::Text> title;
  engine::Ref<engine::Text> roomInfo;
  engine::Ref<engine::Button> button;

  // Joining from the list is not wired: rooms are joined through the room client.
  void Connect() {}
};

}  // namespace game
