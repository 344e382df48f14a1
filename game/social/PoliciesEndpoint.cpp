#include "game/social/PoliciesEndpoint.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "game/i18n/TranslateEndpoint.h"

namespace game {

std::optional<std::string> PoliciesEndpoint::UrlFor(std::string_view host) {
  // Only a bare host: a setting with a path, user part or spaces could point the browser
  // somewhere else entirely.
  if (!TranslateEndpoint::IsValidHost(host)) return std::nullopt;
  return "https://" + std::string(host) + std::string(kPath);
}

std::optional<std::string> PoliciesEndpoint::Url() {
  const std::optional<engine::Json> json = engine::Resources::LoadJson(kSettingsAsset);
  std::string host;
  if (json && json->is_object()) {
    const auto it = json->find(std::string(kSettingsKey));
    if (it != json->end() && it->is_string()) host = it->get<std::string>();
  }
  std::optional<std::string> url = UrlFor(host);
  if (!url) engine::Log::Error("policies page: no valid host in the services settings");
  return url;
}

}  // namespace game
