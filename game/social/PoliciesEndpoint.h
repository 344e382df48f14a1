#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace game {

// The maker's policies page: https, the web-service host of the services settings asset
// ("serviceHost", shared with the redeem-code service) and a fixed path.
class PoliciesEndpoint {
 public:
  static constexpr std::string_view kSettingsAsset = "Services/ServiceSettings";
  static constexpr std::string_view kSettingsKey = "serviceHost";
  static constexpr std::string_view kPath = "/zelta/policies/";

  // The page's URL, or nothing (logged) when no valid host is set.
  static std::optional<std::string> Url();
  // The URL for a host; nothing when the host is not a plain host name.
  static std::optional<std::string> UrlFor(std::string_view host);
};

}  // namespace game
