#include "server/redis/RedisAddress.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace server {

std::optional<RedisAddress> RedisAddress::Parse(const std::string& url, std::string& error) {
  constexpr std::string_view kScheme = "redis://";
  const auto fail = [&](const std::string& why) -> std::optional<RedisAddress> {
    error = "--redis takes redis://HOST:PORT (" + why + ")";
    return std::nullopt;
  };
  if (url.rfind(kScheme, 0) != 0) return fail("no redis:// scheme");
  std::string_view rest = std::string_view(url).substr(kScheme.size());
  // One closing slash is allowed; with it gone, another slash means a path such as /0, or a slash
  // in the password, and is refused.
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  if (rest.find('/') != std::string_view::npos) return fail("a database number is not supported");
  RedisAddress address;
  // The last @ ends the password, so ":a@b@h:1" gives password "a@b" and host "h".
  if (const auto at = rest.rfind('@'); at != std::string_view::npos) {
    std::string_view userInfo = rest.substr(0, at);
    rest = rest.substr(at + 1);
    // Only the password counts; Redis before ACLs has no user names.
    if (const auto colon = userInfo.find(':'); colon != std::string_view::npos) {
      userInfo = userInfo.substr(colon + 1);
    }
    address.password = std::string(userInfo);
  }
  std::string_view host;
  std::string_view port;
  if (!rest.empty() && rest.front() == '[') {
    const auto close = rest.find(']');
    if (close == std::string_view::npos) return fail("unclosed [");
    host = rest.substr(1, close - 1);
    rest = rest.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') return fail("junk after ]");
    if (!rest.empty()) port = rest.substr(1);
  } else {
    // With no colon, substr(0, npos) takes everything as the host. The split is at the last colon,
    // so an IPv6 address needs brackets.
    const auto colon = rest.rfind(':');
    host = rest.substr(0, colon);
    if (colon != std::string_view::npos) port = rest.substr(colon + 1);
  }
  if (host.empty()) return fail("no host");
  address.host = std::string(host);
  if (!port.empty()) {
    int value = 0;
    const auto [ptr, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (ec != std::errc() || ptr != port.data() + port.size() || value < 1 || value > 65535) {
      return fail("the port must be a whole number from 1 to 65535");
    }
    address.port = value;
  }
  // A password in the URL wins over the environment.
  if (address.password.empty()) {
    if (const char* secret = std::getenv("CORVANTEL_REDIS_PASSWORD")) address.password = secret;
  }
  return address;
}

std::string RedisAddress::Printable() const {
  // An IPv6 host gets back the brackets that Parse took off. The password is left out.
  const bool v6 = host.find(':') != std::string::npos;
  return "redis://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace server
