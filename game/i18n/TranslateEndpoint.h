#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "game/net/ServiceEndpoint.h"

namespace game {

// Where the machine-translation requests go: the host from the services settings asset, or
// from $CORVANTEL_TRANSLATE_HOST, which may also carry an http:// scheme for local servers.
class TranslateEndpoint {
 public:
  static constexpr std::string_view kSettingsAsset = ServiceEndpoint::kSettingsAsset;
  static constexpr std::string_view kSettingsKey = "translateHost";
  static constexpr const char* kHostVariable = "CORVANTEL_TRANSLATE_HOST";

  // Scheme and host ("https://example.org"); throws std::runtime_error when no valid host is
  // set anywhere. An invalid override is logged and the setting is used.
  static std::string Base() { return ServiceEndpoint::Base(kSettingsKey, kHostVariable); }
  static bool IsValidHost(std::string_view host) { return ServiceEndpoint::IsValidHost(host); }
  static std::optional<std::string> BaseFrom(std::string_view value) {
    return ServiceEndpoint::BaseFrom(value);
  }
};

}  // namespace game
