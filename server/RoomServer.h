#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "server/RoomServerOptions.h"

namespace server {

class RoomHub;

// The network side of the room server: the WebSocket listener at "/socket.io/", the HTTP room
// list at "/rooms" (and the counters at "/stats"), on one io_context run by a few threads.
// Each connection runs on a strand of its own and queues its outgoing messages in a bounded
// queue: a client that does not read loses messages (counted) instead of growing the server.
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

  RoomHub& hub();
  std::uint64_t acceptedConnections() const;
  std::uint64_t rejectedConnections() const;
  // One line of the server's log, from any thread.
  static void Log(std::string_view line);

  struct Impl;  // the listeners and connections, known to RoomServer.cpp alone

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace server
