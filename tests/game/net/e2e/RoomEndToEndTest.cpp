/*
 * Runs a real room server process and checks the game's client against it over a live connection.
 * One test starts two headless game processes and judges them by their logs; the others drive a
 * ClientServer inside the test by stepping the engine until a condition holds. Server and client
 * work at their own pace, so a test acts, waits for the resulting state and then checks it. What a
 * room holds is also counted from outside, by a bare WebSocket that joins as a newcomer.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/net/WebSocketClient.h"
#include "engine/ui/Text.h"
#include "game/net/ClientServer.h"
#include "game/net/RoomEntry.h"
#include "game/net/RoomsBrowser.h"
#include "game/net/TransformSync.h"
#include "tests/game/net/RoomClientFixture.h"
#include "tests/server/RoomServerProcess.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempDir.h"

namespace game::testing {
namespace {

// What one headless client logged about the room's objects: id -> positions seen, by kind.
struct Seen {
  std::string clientId;
  // Positions are kept as printed text in a set, so its size counts distinct places: an object
  // logged eight times at one spot gives 1, a moving one gives more.
  std::map<std::string, std::set<std::string>> remote;
  std::map<std::string, std::set<std::string>> local;
};

Seen Read(const std::string& output) {
  Seen seen;
  const std::regex connected(R"(conectou ao servidor: (\S+))");
  const std::regex object(R"(room object (\S+) (local|remote) (\S+ \S+ \S+))");
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_search(line, match, connected)) seen.clientId = match[1];
    if (std::regex_search(line, match, object)) {
      (match[2] == "remote" ? seen.remote : seen.local)[match[1]].insert(match[3]);
    }
  }
  return seen;
}

TEST(RoomEndToEndTest, TwoHeadlessClientsInOneRoomSeeEachOthersObjectMove) {
  testing_support::RoomServerProcess rooms;
  ASSERT_TRUE(rooms.started()) << rooms.problem();
  const testing_support::TempDir dataA;
  const testing_support::TempDir dataB;
  // Both run at once for eight seconds of wall time; each joins, adds its object and logs
  // where it sees every object once a second.
  const std::string client = std::string(CORVANTEL_BINARY) +
                             " --headless --realtime --scene RoomTest --frames 480 --room-url '" +
                             rooms.Url() + "' --room-join --room-add-object";
  const std::string logA = dataA.str() + "/out.txt";
  const std::string logB = dataB.str() + "/out.txt";
  // The first client runs in the background while the second runs in front, and wait holds the
  // logs back until both have ended. The shell's status is that of the last cat, so a client that
  // failed to join shows up below as a missing id or object rather than as an exit code.
  const testing_support::RunResult run = testing_support::RunCommand(
      "CORVANTEL_DATA_DIR=" + dataA.str() + " " + client + " > " + logA + " 2>&1 & " +
      "CORVANTEL_DATA_DIR=" + dataB.str() + " " + client + " > " + logB + " 2>&1; wait; cat " +
      logA + "; echo ==== ; cat " + logB);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::size_t split = run.output.find("====");
  ASSERT_NE(split, std::string::npos);
  const Seen a = Read(run.output.substr(0, split));
  const Seen b = Read(run.output.substr(split));
  ASSERT_FALSE(a.clientId.empty()) << run.output;
  ASSERT_FALSE(b.clientId.empty()) << run.output;
  EXPECT_NE(a.clientId, b.clientId);

  // Each has one object of its own and one copy of the other's, and the copy moves.
  ASSERT_EQ(a.local.size(), 1U) << run.output;
  ASSERT_EQ(b.local.size(), 1U) << run.output;
  ASSERT_EQ(a.remote.size(), 1U) << run.output;
  ASSERT_EQ(b.remote.size(), 1U) << run.output;
  EXPECT_EQ(a.remote.begin()->first, b.local.begin()->first) << "A's copy is B's object";
  EXPECT_EQ(b.remote.begin()->first, a.local.begin()->first) << "B's copy is A's object";
  EXPECT_GE(a.remote.begin()->second.size(), 3U) << "B's object moves as A sees it";
  EXPECT_GE(b.remote.begin()->second.size(), 3U) << "A's object moves as B sees it";
  EXPECT_EQ(rooms.Stop(), 0) << rooms.Output();
}

// The using declaration makes StepUntil public here, so that ObjectsANewcomerSees, a free
// function, can keep the engine stepping while it waits.
class RealRoomServerTest : public RoomClientTest {
 public:
  using RoomClientTest::StepUntil;
};

// ADD_OBJECT announcements a newcomer to the room receives, by owner: the server hands it
// what the room holds. A raw client of our own WebSocket, speaking the bytes directly.
std::map<std::string, int> ObjectsANewcomerSees(const std::string& url, RealRoomServerTest& test);

TEST_F(RealRoomServerTest, AfterARestartTheClientRejoinsAndRegistersItsObjectsOnce) {
  auto rooms = std::make_unique<testing_support::RoomServerProcess>();
  ASSERT_TRUE(rooms->started()) << rooms->problem();
  // The port is remembered because the client keeps the URL it was made with; the second server
  // has to listen at the same place to be found again.
  const int port = rooms->wsPort();
  ClientServer& client = MakeClient(rooms->Url(), true);
  ASSERT_TRUE(StepUntil([&] { return !client.clientId().empty(); }));
  const std::string firstId = client.clientId();
  client.JoinRoom();
  ASSERT_TRUE(StepUntil([&] { return client.inRoom.load(); }));
  auto& own = engine::GameObject::Create("Own").AddComponent<TransformSync>();
  own.transform().SetPosition({12, 0, -30});
  own.Register(0);
  ASSERT_TRUE(StepUntil([&] { return own.registered; }));
  const std::string firstObjectId = own.id;

  rooms->Stop();
  ASSERT_TRUE(StepUntil([&] { return !client.wsConnected.load(); }));
  StepSeconds(1.0);
  // The new process object is built before the assignment destroys the old one, so it is the Stop
  // above that frees the port in time, not this assignment.
  rooms = std::make_unique<testing_support::RoomServerProcess>(
      std::vector<std::string>{"--ws-port", std::to_string(port)});
  ASSERT_TRUE(rooms->started()) << rooms->problem();
  ASSERT_TRUE(StepUntil([&] { return client.wsConnected && client.clientId() != firstId; }, 15.0))
      << "a fresh id from the new server";
  // Nobody presses the join again: the client was in a room, so it joins one and its object
  // registers under the new session.
  ASSERT_TRUE(StepUntil([&] { return client.inRoom.load() && own.registered; }));
  EXPECT_EQ(own.owner, client.clientId());
  EXPECT_TRUE(own.isLocal());
  EXPECT_FALSE(own.id.empty());
  // One entry under the current id: the registration from the first session must not stay behind
  // next to it.
  EXPECT_EQ(client.serverObjects.size(), 1U);
  EXPECT_TRUE(client.serverObjects.Contains(own.id));
  // A copy glides at 30 units a second, so half a second would pull the object about 15 of its 32
  // units towards the origin if it were taken for a remote one.
  StepSeconds(0.5);
  EXPECT_EQ(own.transform().position(), (engine::Vector3{12, 0, -30}))
      << "the own car is not turned into a copy drawn to the origin";

  const std::map<std::string, int> seen = ObjectsANewcomerSees(rooms->Url(), *this);
  ASSERT_EQ(seen.size(), 1U) << "only our object is in the room";
  EXPECT_EQ(seen.begin()->first, client.clientId());
  EXPECT_EQ(seen.begin()->second, 1) << "registered once, not once per reconnect";
  (void)firstObjectId;
}

TEST_F(RealRoomServerTest, TheRoomListShowsTheRoomAClientJoined) {
  testing_support::RoomServerProcess rooms;
  ASSERT_TRUE(rooms.started()) << rooms.problem();
  ClientServer& client = MakeClient(rooms.Url(), true);
  ASSERT_TRUE(StepUntil([&] { return !client.clientId().empty(); }));
  client.JoinRoom();
  ASSERT_TRUE(StepUntil([&] { return client.inRoom.load(); }));

  engine::GameObject& grid = engine::GameObject::Create("Grid");
  auto& browser = engine::GameObject::Create("Browser").AddComponent<RoomsBrowser>();
  browser.ip = "127.0.0.1:" + std::to_string(rooms.httpPort()) + "/rooms";
  browser.roomEntry = engine::Prefab{
      "Entry", [](engine::Transform* parent) -> engine::GameObject& {
        engine::GameObject& root = engine::GameObject::Create("Entry", parent);
        auto& entry = root.AddComponent<RoomEntry>();
        entry.title = root.AddComponent<engine::Text>();
        entry.roomInfo =
            engine::GameObject::Create("Info", &root.transform()).AddComponent<engine::Text>();
        return root;
      }};
  browser.grid = engine::Ref<engine::Transform>(grid.transform());
  ASSERT_TRUE(StepUntil([&] { return browser.done(); }));
  ASSERT_EQ(browser.server.rooms.size(), 1U);
  // The browser gets its list over HTTP and the client knows the name from its own session, so two
  // separate sources have to agree.
  EXPECT_EQ(browser.server.rooms[0].name, client.currentRoom());
  ASSERT_EQ(grid.transform().childCount(), 1);
  const RoomEntry* entry = grid.transform().GetChild(0).gameObject().GetComponent<RoomEntry>();
  EXPECT_EQ(entry->title->text(), client.currentRoom());
  EXPECT_EQ(entry->roomInfo->text(), "1/8");
}

std::map<std::string, int> ObjectsANewcomerSees(const std::string& url, RealRoomServerTest& test) {
  engine::WebSocketClient ws(url);
  std::mutex mutex;
  std::vector<Bytes> received;
  // This callback and withCode share the received messages, so both take the mutex. The raw bytes
  // are stored here and decoded later.
  ws.onMessage = [&](std::vector<std::uint8_t> raw) {
    const std::scoped_lock lock(mutex);
    received.push_back(std::move(raw));
  };
  // Filters what has arrived so far. Packets under 8 bytes are passed over before anything is read
  // from them. ReadInt has moved past the code by the time the packet is copied out, so a caller's
  // next read starts at the field behind it.
  const auto withCode = [&](Handlers code) {
    const std::scoped_lock lock(mutex);
    std::vector<BytePacket> out;
    for (const Bytes& raw : received) {
      BytePacket packet(raw, true);
      if (packet.bytes.size() >= 8 && packet.ReadInt() == Code(code)) out.push_back(packet);
    }
    return out;
  };
  std::map<std::string, int> owners;
  if (!ws.Connect()) return owners;
  BytePacket join;
  join.Write(std::int32_t{9});
  join.Write(Code(Handlers::JOIN_RANDOM_ROOM));
  ws.Send(join.bytes);
  test.StepUntil([&] { return !withCode(Handlers::JOIN_RANDOM_ROOM).empty(); });
  // What the room holds comes right behind the join reply; give stragglers a moment.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Taken by value because ReadString advances the packet. Two announcements from one owner give
  // that owner a count of 2, which is how a double registration would show.
  for (BytePacket add : withCode(Handlers::ADD_OBJECT))
    ++owners[add.ReadString()];
  // ws is declared before the mutex and the message list, so on return it outlives them while its
  // callback still refers to both; hence the close comes first.
  ws.Close();
  return owners;
}

}  // namespace
}  // namespace game::testing
