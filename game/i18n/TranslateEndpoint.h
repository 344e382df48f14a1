#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace game {

// Where the machine-translation requests go: the host from the services settings asset, or
// from $CORVANTEL_TRANSLATE_HOST, which may also carry an http:// scheme for local servers.
class TranslateEndpoint {
 public:
  static constexpr std::string_view kSettingsAsset = "Services/ServiceSettings";
  static constexpr std::string_view kSettingsKey = "translateHost";
  static constexpr const char* kHostVariable = "CORVANTEL_TRANSLATE_HOST";

  // Scheme and host ("https://example.org"); throws std::runtime_error when no valid host is
  // set anywhere. An invalid override is logged and the setting is used.
  static std::string Base();
  // A host, optionally with a port, and nothing else: no path, query, user or spaces.
  static bool IsValidHost(std::string_view host);
  // "http://" or "https://" + a valid host, or a bare valid host (https); nothing otherwise.
  static std::optional<std::string> BaseFrom(std::string_view value);
};

}  // namespace game
