#pragma once

#include <optional>
#include <string>
#include <vector>

namespace server {

// The command line of corvantel-rooms.
struct RoomServerOptions {
  std::string bind = "127.0.0.1";
  int wsPort = 4567;     // 0: any free port, printed on the first line
  int httpPort = 22835;  // 0: any free port, printed on the first line
  int roomCapacity = 8;
  int maxClients = 10000;
  int threads = 0;  // 0: up to four, fewer on a smaller machine
  std::string redis;  // redis://HOST:PORT shared with other processes; empty: serve alone
  bool help = false;

  // Parses the arguments after the program name; nullopt with `error` set when they are wrong.
  static std::optional<RoomServerOptions> Parse(const std::vector<std::string>& args,
                                                std::string& error);
  static std::string Usage();
};

}  // namespace server
