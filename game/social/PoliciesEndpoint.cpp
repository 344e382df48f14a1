#include "game/social/PoliciesEndpoint.h"

#include <exception>

#include "engine/core/Log.h"
#include "game/i18n/TranslateEndpoint.h"
#include "game/net/ServiceEndpoint.h"

namespace game {

std::optional<std::string> PoliciesEndpoint::UrlFor(std::string_view host) {
  // Only a bare host: a setting with a path, user part or spaces could point the browser
  // somewhere else entirely.
  if (!TranslateEndpoint::IsValidHost(host)) return std::nullopt;
  return "https://" + std::string(host) + std::string(kPath);
}

std::optional<std::string> PoliciesEndpoint::Url() {
  // The same service as the redeem codes, so a local or staging backend serves both.
  try {
    return ServiceEndpoint::Base(kSettingsKey, kHostVariable) + std::string(kPath);
  } catch (const std::exception&) {
    engine::Log::Error("policies page: no valid host in the services settings");
    return std::nullopt;
  }
}

}  // namespace game
