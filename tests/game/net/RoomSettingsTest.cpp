/*
 * Checks which socket URL and list address RoomSettings gives for different contents of its two
 * environment variables. Each case puts both variables in a known state, then compares the two
 * results with either the variable's text or the built-in setting.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/net/RoomSettings.h"
#include "tests/support/EngineFixture.h"

namespace {

using game::RoomSettings;

class RoomSettingsTest : public testing_support::EngineTest {
 protected:
  // The environment belongs to the whole process, so values left by the last case would reach
  // later tests.
  void TearDown() override {
    ::unsetenv(RoomSettings::kSocketVariable);
    ::unsetenv(RoomSettings::kListVariable);
    EngineTest::TearDown();
  }
};

// A local or remote backend points the game at itself through the environment; anything that
// is not such an address leaves the settings in charge.
TEST_F(RoomSettingsTest, TheEnvironmentOverridesTheSettingsWhenItHoldsAnAddress) {
  const std::string socketSetting = "ws://127.0.0.1:4567/socket.io/?EIO=4&transport=websocket";
  const std::string listSetting = "127.0.0.1:22835/rooms";
  struct Case {
    const char* socket;  // nullptr: unset
    const char* list;
    std::string socketUrl;
    std::string listAddress;
  };
  // An unset and an empty variable both fall back to the setting. So do an http scheme for the
  // socket and a space, tab or newline in the value. The list address is accepted with or without
  // a scheme.
  const std::vector<Case> cases{
      {nullptr, nullptr, socketSetting, listSetting},
      {"", "", socketSetting, listSetting},
      {"ws://10.0.0.5:9000/socket.io/?EIO=4&transport=websocket", "10.0.0.5:9001/rooms",
       "ws://10.0.0.5:9000/socket.io/?EIO=4&transport=websocket", "10.0.0.5:9001/rooms"},
      {"wss://rooms.example/socket.io/", "https://rooms.example/rooms",
       "wss://rooms.example/socket.io/", "https://rooms.example/rooms"},
      {"http://10.0.0.5:9000/", "10.0.0.5:9001/rooms x", socketSetting, listSetting},
      {"ws://10.0.0.5:9000/\n", "a\tb", socketSetting, listSetting},
  };
  for (const Case& c : cases) {
    // A std::string cannot be built from a null pointer, so unset variables need a text of their
    // own.
    SCOPED_TRACE(std::string(c.socket ? c.socket : "(unset)") + " | " + (c.list ? c.list : ""));
    if (c.socket) {
      ::setenv(RoomSettings::kSocketVariable, c.socket, 1);
    } else {
      ::unsetenv(RoomSettings::kSocketVariable);
    }
    if (c.list) {
      ::setenv(RoomSettings::kListVariable, c.list, 1);
    } else {
      ::unsetenv(RoomSettings::kListVariable);
    }
    EXPECT_EQ(RoomSettings::SocketUrl(), c.socketUrl);
    EXPECT_EQ(RoomSettings::ListAddress(), c.listAddress);
  }
}

}  // namespace
