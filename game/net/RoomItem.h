#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace game {

// A room list entry filled in the scene: name and "count/limit", red when the room is full.
class RoomItem : public engine::Component {
 public:
  std::string name_txt;
  std::int32_t roomID = 0;
  std::int32_t count = 0;
  std::int32_t limit = 0;
  engine::Ref<engine::Text> roomName;
  engine::Ref<engine::Text> players;

  // Not wired: rooms are joined through the room client.
  void ConnectToRoom() {}

 protected:
  void Start() override;
};

}  // namespace game
