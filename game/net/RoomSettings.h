#pragma once

#include <string>
#include <string_view>

namespace game {

// Where the room server lives, from the "Services/RoomSettings" asset: the WebSocket URL of the
// room protocol and the address (host, port and path, no scheme) of the room list. A local or
// remote backend overrides them through the environment (scripts/play sets both).
class RoomSettings {
 public:
  static constexpr std::string_view kAsset = "Services/RoomSettings";
  // "ws://HOST:PORT/socket.io/?EIO=4&transport=websocket" (or wss://)
  static constexpr const char* kSocketVariable = "CORVANTEL_ROOMS_URL";
  // "HOST:PORT/rooms", or the same with an http:// or https:// scheme
  static constexpr const char* kListVariable = "CORVANTEL_ROOMS_LIST";

  // The override, else the setting, else `fallback` (logged) when the asset or the key is
  // missing. An override that is not such an address is logged and ignored.
  static std::string SocketUrl(std::string_view fallback = {});
  static std::string ListAddress(std::string_view fallback = {});
};

}  // namespace game
