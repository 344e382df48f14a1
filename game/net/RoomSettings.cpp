/*
 * Resolves the room server's two addresses, each from its environment variable first, then the
 * settings asset, then the caller's fallback. Override checks the variable and Setting reads the
 * asset; both log what they reject or miss.
 */
#include "game/net/RoomSettings.h"

#include <cstdlib>
#include <initializer_list>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace game {

namespace {

// A key holding something other than a string counts as missing, as does an asset that is absent
// or not an object. The warning comes even when the fallback is empty.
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

// Set, made of URL characters only (no spaces or controls), and starting with one of the
// `schemes` when any is given.
std::optional<std::string> Override(const char* variable,
                                    std::initializer_list<std::string_view> schemes) {
  const char* value = std::getenv(variable);
  // An empty variable counts as unset and is passed over without an error.
  if (value == nullptr || *value == '\0') return std::nullopt;
  const std::string_view text(value);
  bool plain = true;
  for (const char c : text)
    plain = plain && static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F;
  // An empty scheme list accepts any start, which lets the list address come with or without a
  // scheme.
  bool schemeOk = schemes.size() == 0;
  for (const std::string_view scheme : schemes)
    schemeOk = schemeOk || text.starts_with(scheme);
  if (plain && schemeOk) return std::string(text);
  engine::Log::Error(std::string(variable) + " is not a room server address; using the settings");
  return std::nullopt;
}

}  // namespace

std::string RoomSettings::SocketUrl(std::string_view fallback) {
  if (auto url = Override(kSocketVariable, {"ws://", "wss://"})) return *url;
  return Setting("roomSocketUrl", fallback);
}

std::string RoomSettings::ListAddress(std::string_view fallback) {
  if (auto address = Override(kListVariable, {})) return *address;
  return Setting("roomListAddress", fallback);
}

}  // namespace game
