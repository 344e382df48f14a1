#pragma once

#include <string>

#include <sys/types.h>

namespace game::testing {

// tests/game/net/room_peer.py as a child process: the server side of the room protocol on
// 127.0.0.1, on a port the OS chooses. available() is false, with the reason in problem(), when
// python3 or its websockets module is missing.
class RoomPeer {
 public:
  // `port` 0 lets the OS choose; a given one is reused with SO_REUSEADDR (a restarted peer).
  explicit RoomPeer(double lifetimeSeconds = 60.0, int port = 0);
  ~RoomPeer();
  RoomPeer(const RoomPeer&) = delete;
  RoomPeer& operator=(const RoomPeer&) = delete;

  bool available() const { return port_ > 0; }
  const std::string& problem() const { return problem_; }
  std::string Url() const;
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string problem_;
};

}  // namespace game::testing
