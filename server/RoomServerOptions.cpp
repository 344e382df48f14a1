/*
 * Turns the command line into a RoomServerOptions, or into one error text for the first argument
 * that is wrong. Parse walks the arguments once, looks each flag up in a table holding its range
 * and a pointer to the field it fills, and lets the field's type choose between the two number
 * parsers. --help, --bind and --redis stand outside the table. Limits that depend on each other
 * are compared after the walk.
 */
#include "server/RoomServerOptions.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <variant>

#include <fmt/format.h>

#include "server/redis/RedisAddress.h"

namespace server {

namespace {

// Takes the whole text or nothing: from_chars skips no spaces and accepts no plus sign, so "80 ",
// "+80" and "" all fail, as does a value too big for long long. `out` is written on success only.
bool ParseInt(const std::string& text, long long low, long long high, long long& out) {
  long long value = 0;
  const char* const end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || value < low || value > high) return false;
  out = value;
  return true;
}

bool ParseNumber(const std::string& text, double low, double high, double& out) {
  // strtod converts nothing in an empty text and leaves `end` at the start, which is also the
  // text's end, so the check below would take it for 0.
  if (text.empty()) return false;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // strtod also reads "nan" and "inf". A NaN compares false with both bounds, so isfinite is what
  // turns it away.
  if (end != text.c_str() + text.size() || !std::isfinite(value) || value < low || value > high) {
    return false;
  }
  out = value;
  return true;
}

// A flag and where its value goes: a whole number (int or size) or a number of seconds.
struct Flag {
  const char* name;
  // The pointer type held here picks the parser in Parse, so a field of another type needs a new
  // alternative and a branch there.
  std::variant<int*, std::size_t*, double*> target;
  // Both bounds are inclusive.
  double low;
  double high;
};

}  // namespace

// The defaults are typed out here by hand and must follow the initializers in RoomServerOptions.
std::string RoomServerOptions::Usage() {
  return "Usage: corvantel-rooms [options]\n"
         "The room server: WebSocket clients at /socket.io/ and the room list at /rooms.\n"
         "  --bind ADDR              address of both listeners (default 127.0.0.1)\n"
         "  --ws-port N              WebSocket port (default 4567; 0 picks a free one)\n"
         "  --http-port N            room list port (default 22835; 0 picks a free one)\n"
         "  --room-capacity N        clients per room (default 8)\n"
         "  --max-clients N          WebSocket sockets at once, handshakes included (10000)\n"
         "  --max-per-address N      of those, from one address (default 64; 0: no limit)\n"
         "  --max-objects N          live objects per client (default 64)\n"
         "  --threads N              network threads (default: half the cores, at most 8)\n"
         "  --handshake-timeout S    seconds to finish the upgrade (default 10)\n"
         "  --join-timeout S         seconds from the upgrade to the join (default 30; 0: none)\n"
         "  --idle-timeout S         seconds without a message before the close (default 60)\n"
         "  --write-stall S          seconds a stuck write may last while the queue is full\n"
         "                           before the close (default 10)\n"
         "  --shutdown-grace S       seconds the clients have to answer the close (default 1.5)\n"
         "  --max-header-bytes N     upgrade request header size (default 8192)\n"
         "  --max-message-bytes N    larger messages are dropped (default 65536)\n"
         "  --close-above-bytes N    larger messages close the connection (default 1048576)\n"
         "  --queue-messages N       messages waiting to be sent per client (default 2048)\n"
         "  --queue-bytes N          bytes waiting to be sent per client (default 1048576)\n"
         "  --send-buffer N          kernel send buffer per client socket in bytes (default\n"
         "                           16384; 0: the system's own)\n"
         "  --queue-age S            seconds an object's state may wait to be sent (default 0.5)\n"
         "  --send-window S          seconds a client's messages wait for more before they are\n"
         "                           written together (default 0.002; 0: at once)\n"
         "  --message-rate N         messages a second one client may send (default 100; 0: any)\n"
         "  --message-burst N        messages one client may send at once (default 200)\n"
         "  --redis URL              share rooms with every process on this Redis\n"
         "                           (redis://HOST:PORT; password: $CORVANTEL_REDIS_PASSWORD)\n"
         "  --help                   this text\n"
         "The first line printed names the bound ports. SIGINT or SIGTERM stops the server,\n"
         "which then prints what it dropped.\n";
}

std::optional<RoomServerOptions> RoomServerOptions::Parse(const std::vector<std::string>& args,
                                                          std::string& error) {
  RoomServerOptions options;
  constexpr double kDay = 86400.0;
  constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;
  // Pointers into the local `options`, good only while Parse runs. The upper bound of an int flag
  // must fit an int, as the value is narrowed without another check. --threads starts at 1, so its
  // default 0 (chosen from the cores) is had only by leaving the flag out.
  const Flag flags[] = {
      {"--ws-port", &options.wsPort, 0, 65535},
      {"--http-port", &options.httpPort, 0, 65535},
      {"--room-capacity", &options.roomCapacity, 1, 1000},
      {"--max-clients", &options.maxClients, 1, 1000000},
      {"--max-per-address", &options.maxPerAddress, 0, 1000000},
      {"--max-objects", &options.maxObjects, 1, 100000},
      {"--threads", &options.threads, 1, 256},
      {"--handshake-timeout", &options.handshakeTimeout, 0.01, kDay},
      {"--join-timeout", &options.joinTimeout, 0, kDay},
      {"--idle-timeout", &options.idleTimeout, 0.01, kDay},
      {"--write-stall", &options.writeStall, 0.01, kDay},
      {"--shutdown-grace", &options.shutdownGrace, 0, 60},
      {"--max-header-bytes", &options.maxHeaderBytes, 256, 1024 * 1024},
      {"--max-message-bytes", &options.maxMessageBytes, 16, kGiB},
      {"--close-above-bytes", &options.closeAboveBytes, 16, kGiB},
      {"--queue-messages", &options.queueMessages, 1, 10000000},
      {"--queue-bytes", &options.queueBytes, 1024, kGiB},
      {"--send-buffer", &options.sendBuffer, 0, 64 * 1024 * 1024},
      {"--queue-age", &options.queueAge, 0.001, kDay},
      {"--send-window", &options.sendWindow, 0, 1},
      {"--message-rate", &options.messageRate, 0, 1e9},
      {"--message-burst", &options.messageBurst, 1, 1e9},
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      // The walk goes on, so a wrong argument after --help still ends in an error.
      options.help = true;
      continue;
    }
    const Flag* flag = nullptr;
    for (const Flag& candidate : flags) {
      if (arg == candidate.name) flag = &candidate;
    }
    if (flag == nullptr && arg != "--bind" && arg != "--redis") {
      error = "unknown option " + arg;
      return std::nullopt;
    }
    if (i + 1 >= args.size()) {
      error = arg + " needs a value";
      return std::nullopt;
    }
    // The next argument is the value whatever it looks like, and the extra step keeps the loop
    // from reading it as a flag. `arg` still refers to the flag's name, for the error texts.
    const std::string& value = args[++i];
    if (arg == "--redis") {
      // Parsed here only to refuse a bad URL early. The text is kept, and main parses it again and
      // dereferences that result without a test, which relies on this check.
      if (!RedisAddress::Parse(value, error)) return std::nullopt;
      options.redis = value;
      continue;
    }
    // Only --bind gets here without a table entry: unknown names and --redis have been dealt with
    // above.
    if (flag == nullptr) {
      options.bind = value;
      continue;
    }
    const bool whole = !std::holds_alternative<double*>(flag->target);
    bool parsed = false;
    if (whole) {
      long long number = 0;
      parsed = ParseInt(value, static_cast<long long>(flag->low),
                        static_cast<long long>(flag->high), number);
      if (parsed) {
        if (int* const* target = std::get_if<int*>(&flag->target)) {
          **target = static_cast<int>(number);
        } else {
          *std::get<std::size_t*>(flag->target) = static_cast<std::size_t>(number);
        }
      }
    } else {
      parsed = ParseNumber(value, flag->low, flag->high, *std::get<double*>(flag->target));
    }
    if (!parsed) {
      error = whole ? fmt::format("{} takes a whole number from {} to {}, not \"{}\"", arg,
                                  static_cast<long long>(flag->low),
                                  static_cast<long long>(flag->high), value)
                    : fmt::format("{} takes a number of seconds from {:g} to {:g}, not \"{}\"", arg,
                                  flag->low, flag->high, value);
      return std::nullopt;
    }
  }
  // Checked after the loop because the flags come in any order. The defaults count too:
  // --max-message-bytes 2097152 alone is refused, as it is above the default 1048576 of
  // closeAboveBytes. Equal limits pass.
  if (options.closeAboveBytes < options.maxMessageBytes) {
    error = "--close-above-bytes must not be below --max-message-bytes";
    return std::nullopt;
  }
  return options;
}

}  // namespace server
