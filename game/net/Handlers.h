#pragma once

#include <cstdint>

namespace game {

// Handler codes of the room protocol: the second int32 of every handler message.
enum class Handlers : std::int32_t {
  ON_CONNECTED = 94,  // from the server: the client's id
  JOIN_ROOM = 100,    // reserved
  LEAVE_ROOM = 101,   // reserved
  JOIN_RANDOM_ROOM = 102,
  // Ours, past the listed codes: sent with a room's name to join that room; the server answers
  // as JOIN_RANDOM_ROOM when it has a place, else with this code and the name (refused).
  JOIN_NAMED_ROOM = 110,
  ADD_OBJECT = 120,
  REMOVE_OBJECT = 121,
  UPDATE_OBJECT = 122,
};

constexpr std::int32_t Code(Handlers handler) {
  return static_cast<std::int32_t>(handler);
}

}  // namespace game
