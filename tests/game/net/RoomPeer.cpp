#include "tests/game/net/RoomPeer.h"

#include <filesystem>

namespace game::testing {

namespace {

testing_support::PythonPeer::Script RoomScript(double lifetimeSeconds, int port) {
  // The compiler cache may have made the source path relative to the build directory, which is
  // the parent of the tests' binary directory.
  std::filesystem::path here = std::filesystem::path(__FILE__).parent_path();
  if (here.is_relative())
    here = std::filesystem::path(CORVANTEL_TEST_BINARY_DIR).parent_path() / here;
  return {here / "room_peer.py", {std::to_string(lifetimeSeconds), std::to_string(port)}};
}

}  // namespace

RoomPeer::RoomPeer(double lifetimeSeconds, int port) : peer_(RoomScript(lifetimeSeconds, port)) {}

std::string RoomPeer::Url() const {
  return peer_.Url("/socket.io/?EIO=4&transport=websocket");
}

}  // namespace game::testing
