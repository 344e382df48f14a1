#include "server/RoomServerOptions.h"

#include <charconv>
#include <limits>

#include "server/redis/RedisAddress.h"

namespace server {

namespace {

bool ParseInt(const std::string& text, int low, int high, int& out) {
  int value = 0;
  const char* const end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || value < low || value > high) return false;
  out = value;
  return true;
}

}  // namespace

std::string RoomServerOptions::Usage() {
  return "Usage: corvantel-rooms [options]\n"
         "The room server: WebSocket clients at /socket.io/ and the room list at /rooms.\n"
         "  --bind ADDR           address of both listeners (default 127.0.0.1)\n"
         "  --ws-port N           WebSocket port (default 4567; 0 picks a free one)\n"
         "  --http-port N         room list port (default 22835; 0 picks a free one)\n"
         "  --room-capacity N     clients per room (default 8)\n"
         "  --max-clients N       connections taken at once (default 10000)\n"
         "  --threads N           network threads (default: half the cores, at most 8)\n"
         "  --redis URL           share rooms with every process on this Redis\n"
         "                        (redis://HOST:PORT; a password from $CORVANTEL_REDIS_PASSWORD)\n"
         "  --help                this text\n"
         "The first line printed names the bound ports. SIGINT or SIGTERM stops the server,\n"
         "which then prints what it dropped.\n";
}

std::optional<RoomServerOptions> RoomServerOptions::Parse(const std::vector<std::string>& args,
                                                          std::string& error) {
  RoomServerOptions options;
  struct IntFlag {
    const char* name;
    int* target;
    int low;
    int high;
  };
  const IntFlag intFlags[] = {
      {"--ws-port", &options.wsPort, 0, 65535},
      {"--http-port", &options.httpPort, 0, 65535},
      {"--room-capacity", &options.roomCapacity, 1, 1000},
      {"--max-clients", &options.maxClients, 1, 1000000},
      {"--threads", &options.threads, 1, 256},
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      continue;
    }
    const bool takesValue = arg == "--bind" || arg == "--redis" || [&] {
      for (const IntFlag& flag : intFlags) {
        if (arg == flag.name) return true;
      }
      return false;
    }();
    if (!takesValue) {
      error = "unknown option " + arg;
      return std::nullopt;
    }
    if (i + 1 >= args.size()) {
      error = arg + " needs a value";
      return std::nullopt;
    }
    const std::string& value = args[++i];
    if (arg == "--bind") {
      options.bind = value;
      continue;
    }
    if (arg == "--redis") {
      if (!RedisAddress::Parse(value, error)) return std::nullopt;
      options.redis = value;
      continue;
    }
    for (const IntFlag& flag : intFlags) {
      if (arg != flag.name) continue;
      if (!ParseInt(value, flag.low, flag.high, *flag.target)) {
        error = arg + " takes a whole number from " + std::to_string(flag.low) + " to " +
                std::to_string(flag.high) + ", not \"" + value + "\"";
        return std::nullopt;
      }
    }
  }
  return options;
}

}  // namespace server
