#pragma once

#include <tuple>
#include <vector>

#include "engine/core/Record.h"
#include "game/net/Room.h"

namespace game {

// The room list as the room server sends it (its array under "rooms").
struct Rooms {
  std::vector<Room> rooms;

  static constexpr auto Fields() { return std::tuple{engine::Field("rooms", &Rooms::rooms)}; }
};

}  // namespace game
