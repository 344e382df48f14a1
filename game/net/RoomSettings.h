#pragma once

#include <string>
#include <string_view>

namespace game {

// Where the room server lives, from the "Services/RoomSettings" asset: the WebSocket URL of the
// room protocol and the address (host, port and path, no scheme) of the room list.
class RoomSettings {
 public:
  static constexpr std::string_view kAsset = "Services/RoomSettings";

  // The setting, or `fallback` (logged) when the asset or the key is missing.
  static std::string SocketUrl(std::string_view fallback = {});
  static std::string ListAddress(std::string_view fallback = {});
};

}  // namespace game
