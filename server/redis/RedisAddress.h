#pragma once

#include <optional>
#include <string>

namespace server {

// Where the shared room directory lives: "redis://[:PASSWORD@]HOST:PORT". The password may also
// come from $CORVANTEL_REDIS_PASSWORD, which keeps it out of the process list.
struct RedisAddress {
  std::string host;
  int port = 6379;
  std::string password;  // empty: no AUTH

  // Parses the URL; nullopt with `error` set when it is not one we can use.
  static std::optional<RedisAddress> Parse(const std::string& url, std::string& error);
  // "redis://HOST:PORT", never with the password: for logs.
  std::string Printable() const;
};

}  // namespace server
