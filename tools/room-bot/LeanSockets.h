#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tools {

// Many WebSocket clients on a few threads, for load runs: a thread per client (the game's own
// client) takes the cores that the servers under test need, and 4 descriptors per client cap a
// bot near 4,500 clients. Each pool thread runs an io_context of its own; sockets are dealt to
// them in turn.
class LeanSockets {
 public:
  explicit LeanSockets(int threads);
  ~LeanSockets();
  LeanSockets(const LeanSockets&) = delete;
  LeanSockets& operator=(const LeanSockets&) = delete;

  // One client, binary messages only. Close it (or let it go) before the pool.
  class Socket {
   public:
    ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // Every message received, on one of the pool's threads; set before Connect.
    std::function<void(std::vector<std::uint8_t>)> onMessage;
    // Blocks until the socket is open (true) or has failed; reading starts at once.
    bool Connect();
    // Queues one binary message; any thread. False when the socket is not open.
    bool Send(const std::vector<std::uint8_t>& bytes);
    // A normal close, waiting up to 3 s for the server's answer.
    void Close();

    struct Impl;

   private:
    friend class LeanSockets;
    explicit Socket(std::shared_ptr<Impl> impl);
    std::shared_ptr<Impl> impl_;
  };

  // A client of `url` (ws://HOST:PORT/PATH?QUERY) on the next thread.
  std::unique_ptr<Socket> Make(const std::string& url);

 private:
  struct Pool;
  std::unique_ptr<Pool> pool_;
};

}  // namespace tools
