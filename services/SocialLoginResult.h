#pragma once

#include <string>

namespace services {

// The end of a login: the access token's user id, and the token itself, which the game only
// hands back to the SDK and never writes anywhere.
struct SocialLoginResult {
  bool cancelled = false;
  std::string error;
  std::string userId;
  std::string accessToken;
};

}  // namespace services
