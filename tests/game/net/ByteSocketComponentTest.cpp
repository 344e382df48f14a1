#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/net/WebSocketClient.h"
#include "game/net/ByteSocketComponent.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/PythonPeer.h"
#include "tests/support/TempDir.h"
#include "tests/support/WebSocketEchoServer.h"

namespace game {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds a message as it arrives from the wire: two four-byte integers, then the text with its
// length. Once type and code are read the cursor is on the text, so a handler can call ReadString
// at once.
Bytes Message(std::int32_t type, std::int32_t code, const std::string& text) {
  BytePacket packet;
  packet.Write(type);
  packet.Write(code);
  packet.Write(text);
  return packet.bytes;
}

class ByteSocketTest : public testing_support::EngineTest {
 protected:
  // A component that does not connect by itself, started by one frame.
  ByteSocketComponent& MakeSocket(const std::string& url, bool autoConnect = false) {
    auto& socket = engine::GameObject::Create("Socket").AddComponent<ByteSocketComponent>();
    socket.url = url;
    socket.autoConnect = autoConnect;
    Step();
    return socket;
  }
  // Steps frames until `done` holds, for at most `seconds` of wall time.
  bool StepUntil(const std::function<bool()>& done, double seconds = 10.0) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    // done is asked before the clock, so a condition that already holds needs no frame, and one
    // met during the last step still counts.
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  // Counts the named notification; safe from any thread.
  std::shared_ptr<std::atomic<int>> Count(ByteSocketComponent& socket, const std::string& name) {
    // The handler holds its own share of the counter, so it stays valid if a notification arrives
    // after the test's copy is gone.
    auto count = std::make_shared<std::atomic<int>>(0);
    socket.On(name, [count](const std::string&) { ++*count; });
    return count;
  }
};

TEST_F(ByteSocketTest, EmitPrefixesTheTypeOnTheWire) {
  testing_support::WebSocketEchoServer echo;
  ByteSocketComponent& socket = MakeSocket(echo.Url("/socket.io/"));
  EXPECT_FALSE(socket.IsConnected()) << "no autoConnect: nothing until Connect";
  socket.Connect();
  EXPECT_TRUE(socket.IsConnected()) << "the intent, before the socket opens";
  ASSERT_TRUE(StepUntil([&] { return socket.wsConnected.load(); }));

  std::vector<Bytes> got;
  std::mutex gotLock;
  socket.On(102, [&](const BinaryIOEvent& e) {
    const std::scoped_lock lock(gotLock);
    got.push_back(e.data->bytes);
  });
  BytePacket packet;
  packet.Write(std::int32_t{102});
  // true puts type 9 in front and the prefix stays in the caller's packet, so the next Emit adds
  // its 4 before it: 4, 9, 102.
  socket.Emit(packet, true);
  // Emitting again without Clear keeps the first prefix under the second.
  socket.Emit(packet, false);
  ASSERT_TRUE(StepUntil([&] { return socket.history().size() >= 2; }));

  const std::vector<BytePacket> history = socket.history();
  EXPECT_EQ(history[1].bytes, (Bytes{9, 0, 0, 0, 0x66, 0, 0, 0}));
  EXPECT_EQ(history[0].bytes, (Bytes{4, 0, 0, 0, 9, 0, 0, 0, 0x66, 0, 0, 0}));
  // The type 9 echo waits for a frame. Step has to come before the lock: the handler locks gotLock
  // on this same thread and would deadlock if it were already held.
  Step();
  const std::scoped_lock lock(gotLock);
  ASSERT_EQ(got.size(), 1U) << "the double-prefixed echo carries code 9, not 102";
  EXPECT_EQ(got[0], (Bytes{9, 0, 0, 0, 0x66, 0, 0, 0}));
}

TEST_F(ByteSocketTest, MessageRunsOnTheReceivingThreadEnqueuedAtTheNextFrame) {
  ByteSocketComponent& socket = MakeSocket("ws://127.0.0.1:1/");
  const std::thread::id mainThread = std::this_thread::get_id();
  std::vector<std::pair<std::string, std::thread::id>> calls;  // written by one thread at a time
  socket.On(94, [&](const BinaryIOEvent& e) {
    calls.emplace_back(e.data->ReadString(), std::this_thread::get_id());
  });

  std::thread::id receiver;
  // This thread stands in for the receiving one. The join orders its writes before the reads
  // below, so calls and receiver need no lock.
  std::thread([&] {
    receiver = std::this_thread::get_id();
    socket.OnMessage(Message(4, 94, "now"));
    EXPECT_EQ(calls.size(), 1U) << "MESSAGE callbacks run before the receive returns";
    socket.OnMessage(Message(9, 94, "first"));
    socket.OnMessage(Message(9, 94, "second"));
  }).join();
  ASSERT_EQ(calls.size(), 1U) << "ENQUEUED waits for the frame";
  EXPECT_EQ(calls[0], std::make_pair(std::string("now"), receiver));

  Step();
  ASSERT_EQ(calls.size(), 3U);
  EXPECT_EQ(calls[1], std::make_pair(std::string("first"), mainThread));
  EXPECT_EQ(calls[2], std::make_pair(std::string("second"), mainThread));
}

TEST_F(ByteSocketTest, DispatchSurvivesThrowsAndHonoursOff) {
  ByteSocketComponent& socket = MakeSocket("ws://127.0.0.1:1/");
  std::vector<std::string> seen;
  // Reads the payload and then throws: the second callback must still run, and from a cursor put
  // back to the text, or b would find nothing left to read.
  socket.On(7, [&](const BinaryIOEvent& e) {
    seen.push_back("a:" + e.data->ReadString());
    throw std::runtime_error("handler failed");
  });
  const auto second =
      socket.On(7, [&](const BinaryIOEvent& e) { seen.push_back("b:" + e.data->ReadString()); });
  socket.OnMessage(Message(4, 7, "x"));
  // The second callback runs, and reads the payload from its first field.
  EXPECT_EQ(seen, (std::vector<std::string>{"a:x", "b:x"}));

  BytePacket shortPacket;
  shortPacket.Write(std::int32_t{4});
  socket.OnMessage(shortPacket.bytes);  // no handler code: dropped
  socket.OnMessage(Bytes{4, 0});        // not even a type: dropped, not kept

  // An alias of seen, so a call to the removed handler would show up as a c in the final
  // comparison.
  auto& onlyCode = seen;
  socket.Off(7, second);
  EXPECT_TRUE(socket.HasHandlers(7));
  socket.Off(8, second);  // unknown code: nothing
  const auto only = socket.On(8, [&](const BinaryIOEvent&) { onlyCode.push_back("c"); });
  socket.Off(8, only);
  EXPECT_FALSE(socket.HasHandlers(8)) << "removing the last callback removes the code";
  socket.OnMessage(Message(4, 8, "y"));
  socket.OnMessage(Message(4, 7, "z"));
  EXPECT_EQ(seen, (std::vector<std::string>{"a:x", "b:x", "a:z"}));
}

TEST_F(ByteSocketTest, HistoryKeepsTheNewestPackets) {
  ByteSocketComponent& socket = MakeSocket("ws://127.0.0.1:1/");
  // Codes 0 to kHistorySize + 5 go in, six more than fit, so 0 to 5 drop out and 6 is the oldest
  // left.
  for (std::int32_t i = 0; i < ByteSocketComponent::kHistorySize + 6; ++i) {
    socket.OnMessage(Message(7, i, ""));  // an unnamed type: only kept and logged
  }
  EXPECT_TRUE(log().Contains("received message > 7"));
  const std::vector<BytePacket> history = socket.history();
  ASSERT_EQ(history.size(), static_cast<std::size_t>(ByteSocketComponent::kHistorySize));
  // A copy, because reading moves the cursor. It already stands behind the type, so ReadInt
  // returns the code.
  BytePacket newest = history.front();
  EXPECT_EQ(newest.ReadInt(), ByteSocketComponent::kHistorySize + 5);
  BytePacket oldest = history.back();
  EXPECT_EQ(oldest.ReadInt(), 6);
}

TEST_F(ByteSocketTest, ReceivedCloseKeepsTheConnection) {
  testing_support::WebSocketEchoServer echo;
  ByteSocketComponent& socket = MakeSocket(echo.Url("/socket.io/"));
  const auto closes = Count(socket, "close");
  const auto disconnects = Count(socket, "disconnect");
  socket.Connect();
  ASSERT_TRUE(StepUntil([&] { return socket.wsConnected.load(); }));
  socket.socket()->Send(Bytes{1, 0, 0, 0});  // echoed back as an engine CLOSE
  ASSERT_TRUE(StepUntil([&] { return closes->load() == 1; }));
  Step(3);
  EXPECT_TRUE(socket.socket()->IsConnected());
  EXPECT_EQ(disconnects->load(), 0);
  EXPECT_EQ(echo.accepted(), 1);
}

TEST_F(ByteSocketTest, ReconnectsAfterTheServerDropsAndRaisesConnectOnTheMainThread) {
  testing_support::WebSocketEchoServer echo;
  ByteSocketComponent& socket = MakeSocket(echo.Url("/socket.io/"));
  std::atomic<int> reconnected{0};
  socket.onReconnected.AddUnownedListener([&] { ++reconnected; });
  const auto connects = Count(socket, "connect");
  const auto disconnects = Count(socket, "disconnect");
  socket.Connect();
  ASSERT_TRUE(StepUntil([&] { return connects->load() == 1; }));
  ASSERT_TRUE(StepUntil([&] { return reconnected.load() == 1; }))
      << "raised after the first successful connect too";
  echo.CloseAll(1001, "going away");
  EXPECT_TRUE(StepUntil([&] { return echo.accepted() == 2 && reconnected.load() == 2; }))
      << echo.accepted() << " " << reconnected.load() << " " << connects->load();
  // The frame may or may not have seen the gap; either way it ends up connected.
  EXPECT_TRUE(StepUntil([&] { return socket.wsConnected.load(); }));
  EXPECT_EQ(connects->load() - disconnects->load(), 1);
}

TEST_F(ByteSocketTest, FailedConnectsBackOff) {
  // A port that was just free: every connect is refused at once.
  int port = 0;
  {
    // The server is here just to obtain a port; leaving the scope shuts it down and frees the
    // port.
    testing_support::WebSocketEchoServer probe;
    port = probe.port();
  }
  ByteSocketComponent& socket = MakeSocket("ws://127.0.0.1:" + std::to_string(port) + "/");
  const auto errors = Count(socket, "error");
  socket.Connect();
  // 5, 10, 20 ... ms up to 2 s between attempts: about nine in 1.5 s, not hundreds.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  // These errors were counted without a frame running. Eight waits of 5 to 640 ms add up to 1275
  // ms and a ninth would end at 2555 ms, hence nine attempts; the bounds leave room for a slow
  // machine.
  const int attempts = errors->load();
  EXPECT_GE(attempts, 3) << "failed connects are still retried";
  EXPECT_LE(attempts, 14);
}

TEST_F(ByteSocketTest, MissingPongEndsTheRoundWithinPingTimeout) {
  testing_support::PythonPeer peer("silent", 20.0);
  if (!peer.available()) GTEST_SKIP() << peer.problem();
  ByteSocketComponent& socket = MakeSocket(peer.Url("/socket.io/"));
  socket.pingTimeout = 0.5F;
  socket.pingInterval = 0.1F;
  const auto opens = Count(socket, "open");
  socket.Connect();
  // The silent peer never pongs: the client gives up after half a second and connects again.
  EXPECT_TRUE(StepUntil([&] { return opens->load() >= 2; }, 8.0));
}

TEST_F(ByteSocketTest, PongControlFrameAnswersThePing) {
  testing_support::WebSocketEchoServer echo;
  ByteSocketComponent& socket = MakeSocket(echo.Url("/socket.io/"));
  socket.pingTimeout = 0.5F;
  socket.pingInterval = 0.1F;
  const auto opens = Count(socket, "open");
  socket.Connect();
  ASSERT_TRUE(StepUntil([&] { return socket.wsConnected.load(); }));
  ASSERT_TRUE(StepUntil([&] { return socket.thPong.load(); }));
  EXPECT_GT(socket.pingAmount.load(), 0.0F);
  EXPECT_LT(socket.pingAmount.load(), 500.0F);
  // Several rounds later the connection is still the first one.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  Step();
  // 1500 ms is three times pingTimeout: a missed pong would by now have ended the connection and
  // led to a second open.
  EXPECT_EQ(opens->load(), 1);
  EXPECT_EQ(echo.accepted(), 1);
}

TEST_F(ByteSocketTest, KeepAliveSendsItsOwnTypedMessage) {
  testing_support::WebSocketEchoServer echo;
  ByteSocketComponent& socket = MakeSocket(echo.Url("/socket.io/"));
  // Atomic because the type 4 echo runs its handler on the receiving thread while this thread
  // polls; starting at 0 keeps it distinct from the expected 1.
  std::atomic<int> payload{0};
  // 4, 5, 1 goes out as it is (no second prefix), so its echo is handler 5 with payload 1.
  socket.On(5, [&](const BinaryIOEvent& e) { payload = e.data->ReadInt(); });
  socket.Connect();
  ASSERT_TRUE(StepUntil([&] { return socket.wsConnected.load(); }));
  socket.SendPing();
  ASSERT_TRUE(StepUntil([&] { return payload.load() == 1; }));
  EXPECT_EQ(socket.history().front().bytes, (Bytes{4, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0}));
}

TEST_F(ByteSocketTest, CloseEndsTheConnectionAndDestroyStopsTheThreads) {
  testing_support::WebSocketEchoServer echo;
  ByteSocketComponent& socket = MakeSocket(echo.Url("/socket.io/"));
  socket.Connect();
  ASSERT_TRUE(StepUntil([&] { return socket.wsConnected.load(); }));
  const auto disconnects = Count(socket, "disconnect");
  socket.Close();
  EXPECT_FALSE(socket.IsConnected());
  ASSERT_TRUE(StepUntil([&] { return disconnects->load() == 1; }));
  Step(5);
  EXPECT_EQ(echo.accepted(), 1) << "a closed client does not reconnect";

  // A component retrying a dead port is destroyed mid-backoff: its threads stop with it.
  int port = 0;
  {
    testing_support::WebSocketEchoServer probe;
    port = probe.port();
  }
  ByteSocketComponent& retrying = MakeSocket("ws://127.0.0.1:" + std::to_string(port) + "/");
  const auto errors = Count(retrying, "error");
  retrying.Connect();
  ASSERT_TRUE(StepUntil([&] { return errors->load() >= 3; }));
  // A frame follows the destruction before the count is taken. retrying must not be used from here
  // on, but the counter is co-owned by the test and stays readable.
  engine::Destroy(retrying.gameObject());
  Step();
  const int afterDestroy = errors->load();
  // Waits this early in the backoff are short, 20 ms after the third failure and then 40 and 80,
  // so a surviving thread would add errors within 300 ms.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(errors->load(), afterDestroy);
}

// The server is an outside WebSocket library that writes down what it received; the client
// lives in an engine of its own, so the test sees what reaches the wire after the quit.
TEST(ByteSocketQuitTest, QuittingTheApplicationSaysGoodbyeBeforeTheConnectionCloses) {
  // Other tests' clients may knock on a port they think dead, which the OS can give to this
  // peer; lines of our path are ours.
  static constexpr const char* kPath = "/socket.io/?EIO=4&transport=websocket&quit-test";
  const testing_support::TempDir dir;
  const std::string recordFile = (dir.path() / "received.txt").string();
  const testing_support::PythonPeer peer("record", 30.0, {recordFile});
  if (!peer.available()) GTEST_SKIP() << peer.problem();
  {
    testing_support::HeadlessEngine host;
    auto& socket = engine::GameObject::Create("Socket").AddComponent<ByteSocketComponent>();
    socket.url = peer.Url(kPath);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!socket.wsConnected && std::chrono::steady_clock::now() < deadline) {
      host.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(socket.wsConnected);
  }  // the application quits here
  std::vector<std::string> received;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((received.empty() || received.back().rfind("CLOSE", 0) != 0) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    received.clear();
    std::ifstream in(recordFile);
    const std::string prefix = std::string(kPath) + " ";
    for (std::string line; std::getline(in, line);) {
      if (line.rfind(prefix, 0) == 0) received.push_back(line.substr(prefix.size()));
    }
  }
  EXPECT_EQ(received, (std::vector<std::string>{"TEXT 41", "CLOSE 1000"}));
}

}  // namespace
}  // namespace game
