#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace game {

// The maker's policies page: the web service of the redeem codes (the "serviceHost" setting
// over https, or $CORVANTEL_WEB_URL when set) and a fixed path.
class PoliciesEndpoint {
 public:
  static constexpr std::string_view kSettingsAsset = "Services/ServiceSettings";
  static constexpr std::string_view kSettingsKey = "serviceHost";
  static constexpr const char* kHostVariable = "CORVANTEL_WEB_URL";
  static constexpr std::string_view kPath = "/zelta/policies/";

  // The page's URL, or nothing (logged) when no valid host is set or overridden.
  static std::optional<std::string> Url();
  // The URL for a host; nothing when the host is not a plain host name.
  static std::optional<std::string> UrlFor(std::string_view host);
};

}  // namespace game
