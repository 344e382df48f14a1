#include <sys/resource.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "server/RoomHub.h"
#include "server/RoomServer.h"
#include "server/RoomServerOptions.h"
#include "server/common/ServerProcess.h"
#include "server/redis/RedisRelay.h"

namespace {

// Every client is a file descriptor: take all the system allows this process.
void RaiseOpenFileLimit() {
  rlimit limit{};
  // A process may lift its soft limit up to the hard one without privileges. If either call fails,
  // the server simply starts with the limit it had.
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  const auto options = server::RoomServerOptions::Parse(args, error);
  if (!options) {
    std::fprintf(stderr, "corvantel-rooms: %s\n%s", error.c_str(),
                 server::RoomServerOptions::Usage().c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(server::RoomServerOptions::Usage().c_str(), stdout);
    return 0;
  }
  RaiseOpenFileLimit();
  // A reader of our output that goes away (`corvantel-rooms | head -1`) must not end the
  // server: writes then fail with EPIPE, which the log shrugs off.
  server::IgnoreSigpipe();
  try {
    // Declared first, so it outlives every connection of the server.
    std::optional<server::RedisRelay> relay;
    server::RoomServer rooms(*options);
    // Its threads log through `rooms`: they end before it does, however main leaves.
    struct StopRelay {
      std::optional<server::RedisRelay>& relay;
      ~StopRelay() {
        if (relay) relay->Stop();
      }
    } stopRelay{relay};
    rooms.Listen();
    if (!options->redis.empty()) {
      server::RedisRelayOptions shared;
      shared.address = *server::RedisAddress::Parse(options->redis, error);
      shared.advertise = fmt::format("ws://{}:{}/socket.io/", options->bind, rooms.wsPort());
      relay.emplace(shared, [&rooms](std::string_view line) { rooms.Log(line); });
      rooms.hub().AttachRelay(*relay);
      relay->Start(rooms.hub());
      relay->WaitUntilUp(shared.timeout * 2);
    }
    rooms.Run();
    if (relay) {
      relay->Stop();
      rooms.Log(fmt::format("redis: relayed {} messages, dropped {}", relay->published(),
                            relay->dropped()));
    }
    const server::DropCounters& drops = rooms.hub().drops();
    // Through the log, after its last lines; the log gives up on an output nobody reads.
    rooms.Log(
        fmt::format("summary: {} connections, {} refused; dropped {} messages from clients, "
                    "{} to clients ({}); log lines dropped {}",
                    rooms.acceptedConnections(), rooms.rejectedConnections(), drops.Received(),
                    drops.Sent(), drops.Summary(), rooms.droppedLogLines()));
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "corvantel-rooms: %s\n", failure.what());
    return 1;
  }
  return 0;
}
