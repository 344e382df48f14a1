/*
 * Each field is looked up on its own, so a missing key leaves just that field empty.
 */
#include "game/social/UserInfo.h"

#include <exception>
#include <string>

#include "engine/core/Log.h"

namespace game {

UserInfo UserInfo::FromJson(std::string_view text) {
  UserInfo info;
  try {
    const engine::Json json = engine::Json::parse(text);
    if (!json.is_object()) return info;
    // A value that is not a string is kept as its JSON text, so an id sent as 42 reads as "42".
    const auto read = [&json](const char* key) {
      const auto it = json.find(key);
      if (it == json.end()) return std::string();
      return it->is_string() ? it->get<std::string>() : it->dump();
    };
    info.name = read("name");
    info.id = read("id");
  } catch (const std::exception& error) {
    engine::Log::Warning(std::string("user record unreadable: ") + error.what());
  }
  return info;
}

}  // namespace game
