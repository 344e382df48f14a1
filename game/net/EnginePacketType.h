#pragma once

#include <cstdint>
#include <string>

namespace game {

// Engine-level type of a room message, the first int32 of every binary message. 0 to 6 follow
// the usual engine packet numbers; ENQUEUED asks the receiver to deliver on its main thread.
enum class EnginePacketType : std::int32_t {
  UNKNOWN = -1,
  OPEN = 0,
  CLOSE = 1,
  PING = 2,
  PONG = 3,
  MESSAGE = 4,
  UPGRADE = 5,
  NOOP = 6,
  ENQUEUED = 9,
};

// The enumerator's name ("MESSAGE"), or the number for a value without one ("7").
std::string EnginePacketTypeName(EnginePacketType type);

}  // namespace game
