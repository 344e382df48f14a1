#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace server {

// The command line of corvantel-rooms. Every limit and deadline of the server is here, so an
// operator can tune them without a rebuild; the defaults suit a public server of one machine.
struct RoomServerOptions {
  std::string bind = "127.0.0.1";
  int wsPort = 4567;     // 0: any free port, printed on the first line
  int httpPort = 22835;  // 0: any free port, printed on the first line
  int roomCapacity = 8;
  int maxClients = 10000;  // WebSocket sockets at once, those still in the handshake included
  int maxPerAddress = 64;  // of those, from one remote address; 0: no limit
  int maxObjects = 64;     // live objects per client
  int threads = 0;         // 0: half the cores, at most 8
  double handshakeTimeout = 10.0;  // seconds from the TCP accept to the upgrade
  double joinTimeout = 30.0;       // seconds from the upgrade to the first join; 0: none
  double idleTimeout = 60.0;       // seconds without anything received before the close
  double writeStall = 10.0;        // seconds a write may hang before the connection is closed
  double shutdownGrace = 1.5;      // seconds the clients have to answer the close on a stop
  std::size_t maxHeaderBytes = std::size_t{8} * 1024;    // of the upgrade request
  std::size_t maxMessageBytes = std::size_t{64} * 1024;  // larger messages are read and dropped
  std::size_t closeAboveBytes =
      std::size_t{1024} * 1024;                       // larger ones close the connection (1009)
  std::size_t queueMessages = 2048;                   // waiting to be sent, per connection
  std::size_t queueBytes = std::size_t{1024} * 1024;  // waiting to be sent, per connection
  // The kernel's send buffer of a client socket: what waits there is past coalescing and the
  // age bound, so it is kept to a few dozen states. 0: the system's own, growing buffer.
  int sendBuffer = 16 * 1024;
  double queueAge = 0.5;  // seconds a queued object state may wait before it is dropped
  // Seconds a connection with something to send waits for more before the write, so what its
  // roommates send meanwhile shares one write and one wake-up; 0: every wake-up writes at once.
  double sendWindow = 0.002;
  double messageRate = 100;   // messages per second a client may send on average; 0: no limit
  double messageBurst = 200;  // messages a client may send at once above that rate
  std::string redis;          // redis://HOST:PORT shared with other processes; empty: serve alone
  bool help = false;

  // Parses the arguments after the program name; nullopt with `error` set when they are wrong.
  static std::optional<RoomServerOptions> Parse(const std::vector<std::string>& args,
                                                std::string& error);
  static std::string Usage();
};

}  // namespace server
