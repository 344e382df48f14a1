#pragma once

#include <string>
#include <string_view>

namespace game {

// Blanks access tokens and similar secrets out of text bound for the log: values of
// "access_token", "token" and "signature"-like keys, in query strings and in JSON.
class SecretRedactor {
 public:
  static constexpr std::string_view kMask = "[redacted]";
  static std::string Redact(std::string_view text);
};

}  // namespace game
