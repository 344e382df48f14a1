#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "server/RoomServerOptions.h"

namespace server {

class RoomHub;

// The network side of the room server: the WebSocket listener at "/socket.io/", the HTTP room
// list at "/rooms" (and the counters at "/stats"). The listeners run on one io_context, the
// connections on a few worker contexts of one thread each. Each connection queues its outgoing
// messages in a bounded queue where only the newest state of an object waits and old states
// go stale: a client that does not read loses states (counted) instead of growing the server
// or seeing the past.
class RoomServer {
 public:
  explicit RoomServer(const RoomServerOptions& options);
  ~RoomServer();
  RoomServer(const RoomServer&) = delete;
  RoomServer& operator=(const RoomServer&) = delete;

  // Binds both listeners; throws std::runtime_error saying which one failed and why.
  void Listen();
  // The bound ports, known after Listen (so port 0 shows the one the system chose).
  int wsPort() const;
  int httpPort() const;
  // Serves until Stop or SIGINT/SIGTERM, then closes every connection (briefly waiting for the
  // clients' close answers) and returns once the threads have ended.
  void Run();
  // Any thread.
  void Stop();

  // Queues one line of the server's log (timestamped; never blocks, drops when the output is
  // not read). Any thread.
  void Log(std::string_view line);
  std::uint64_t droppedLogLines() const;

  RoomHub& hub();
  std::uint64_t acceptedConnections() const;
  std::uint64_t rejectedConnections() const;

  struct Impl;  // the listeners and connections, known to RoomServer.cpp alone

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace server
