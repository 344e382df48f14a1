#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "engine/core/Record.h"

namespace game {

// One open room of the room list.
struct Room {
  std::string name;
  std::int32_t capacity = 0;  // players it takes
  std::int32_t count = 0;     // players in it

  static constexpr auto Fields() {
    return std::tuple{engine::Field("name", &Room::name),
                      engine::Field("capacity", &Room::capacity),
                      engine::Field("count", &Room::count)};
  }
};

}  // namespace game
