#include "game/net/RoomSettings.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace game {

namespace {

std::string Setting(std::string_view key, std::string_view fallback) {
  const std::optional<engine::Json> settings = engine::Resources::LoadJson(RoomSettings::kAsset);
  if (settings && settings->is_object()) {
    const auto it = settings->find(key);
    if (it != settings->end() && it->is_string()) return it->get<std::string>();
  }
  engine::Log::Warning("Room setting \"" + std::string(key) + "\" is missing from " +
                       std::string(RoomSettings::kAsset));
  return std::string(fallback);
}

}  // namespace

std::string RoomSettings::SocketUrl(std::string_view fallback) {
  return Setting("roomSocketUrl", fallback);
}

std::string RoomSettings::ListAddress(std::string_view fallback) {
  return Setting("roomListAddress", fallback);
}

}  // namespace game
