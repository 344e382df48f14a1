#pragma once

#include <string>

#include "tests/support/PythonPeer.h"

namespace game::testing {

// tests/game/net/room_peer.py as a child process: the server side of the room protocol on
// 127.0.0.1, on a port the OS chooses. available() is false, with the reason in problem(), when
// python3 or its websockets module is missing.
class RoomPeer {
 public:
  // `port` 0 lets the OS choose; a given one is reused with SO_REUSEADDR (a restarted peer).
  explicit RoomPeer(double lifetimeSeconds = 60.0, int port = 0);

  bool available() const { return peer_.available(); }
  const std::string& problem() const { return peer_.problem(); }
  std::string Url() const;
  int port() const { return peer_.port(); }

 private:
  testing_support::PythonPeer peer_;
};

}  // namespace game::testing
