#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace game {

// Where a web service lives: a bare host in the services settings asset, or an override in an
// environment variable (for tests and staging) that may also carry an http:// scheme.
class ServiceEndpoint {
 public:
  static constexpr std::string_view kSettingsAsset = "Services/ServiceSettings";

  // Scheme and host ("https://example.org") from $`variable`, else from the settings key;
  // throws std::runtime_error when neither holds a valid host. An invalid override is logged
  // and the setting is used.
  static std::string Base(std::string_view settingsKey, const char* variable);
  // A host, optionally with a port, and nothing else: no path, query, user or spaces.
  static bool IsValidHost(std::string_view host);
  // "http://" or "https://" + a valid host, or a bare valid host (https); nothing otherwise.
  static std::optional<std::string> BaseFrom(std::string_view value);
};

}  // namespace game
