/*
 * Resolves a web service's base URL. The environment variable is tried first, then the settings
 * asset, and having no valid host in either ends in an exception. Both sources pass through the
 * same host check, so a returned base is a scheme and a host without a trailing slash.
 */
#include "game/net/ServiceEndpoint.h"

#include <cstdlib>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace game {

namespace {

// The colon and brackets admit ports and forms such as [::1]:8080; a slash, '@', '?' or space ends
// the match as invalid.
bool IsHostChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == ':' || c == '[' || c == ']';
}

std::optional<std::string> SettingsHost(std::string_view key) {
  const std::optional<engine::Json> settings =
      engine::Resources::LoadJson(ServiceEndpoint::kSettingsAsset);
  if (!settings || !settings->is_object()) return std::nullopt;
  const auto it = settings->find(key);
  if (it == settings->end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

bool ServiceEndpoint::IsValidHost(std::string_view host) {
  if (host.empty() || host.front() == ':' || host.front() == '.') return false;
  for (const char c : host) {
    if (!IsHostChar(c)) return false;
  }
  return true;
}

std::optional<std::string> ServiceEndpoint::BaseFrom(std::string_view value) {
  std::string_view scheme = "https://";
  if (value.starts_with("http://")) {
    scheme = "http://";
    value.remove_prefix(scheme.size());
  } else if (value.starts_with("https://")) {
    value.remove_prefix(scheme.size());
  }
  if (!IsValidHost(value)) return std::nullopt;
  return std::string(scheme) + std::string(value);
}

std::string ServiceEndpoint::Base(std::string_view settingsKey, const char* variable) {
  // An empty variable counts as unset and falls through to the settings without a log line.
  if (const char* env = std::getenv(variable); env != nullptr && *env != '\0') {
    if (std::optional<std::string> base = BaseFrom(env)) return *base;
    engine::Log::Error(std::string(variable) + " is not a host; using the settings");
  }
  const std::optional<std::string> host = SettingsHost(settingsKey);
  // The settings carry a bare host: the services are only ever reached over https.
  if (host && IsValidHost(*host)) return "https://" + *host;
  throw std::runtime_error("no valid " + std::string(settingsKey) + " in " +
                           std::string(kSettingsAsset));
}

}  // namespace game
