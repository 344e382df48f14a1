/*
 * Maps a packet type to its enumerator's name with a switch that has no default case, so other
 * values drop out of it to the numeric fallback.
 */
#include "game/net/EnginePacketType.h"

namespace game {

std::string EnginePacketTypeName(EnginePacketType type) {
  switch (type) {
    case EnginePacketType::UNKNOWN:
      return "UNKNOWN";
    case EnginePacketType::OPEN:
      return "OPEN";
    case EnginePacketType::CLOSE:
      return "CLOSE";
    case EnginePacketType::PING:
      return "PING";
    case EnginePacketType::PONG:
      return "PONG";
    case EnginePacketType::MESSAGE:
      return "MESSAGE";
    case EnginePacketType::UPGRADE:
      return "UPGRADE";
    case EnginePacketType::NOOP:
      return "NOOP";
    case EnginePacketType::ENQUEUED:
      return "ENQUEUED";
  }
  // An enum value cast from a received int32 can lie outside the enumerators; 8, for example,
  // gives "8".
  return std::to_string(static_cast<std::int32_t>(type));
}

}  // namespace game
