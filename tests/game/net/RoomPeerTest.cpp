/*
 * Runs ClientServer against a room server in a child process, with a second player beside it that
 * speaks raw packets. A test sends something, then steps frames until the client's state, or the
 * packets kept by the second player, show the result. The order on the wire is to connect, receive
 * an id, join a room, and then announce objects and send updates for them. The server is held by
 * pointer, so that a test can take it down and bring it back on the same port.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/DebugPanels.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Ref.h"
#include "engine/net/WebSocketClient.h"
#include "game/net/ClientServer.h"
#include "game/net/RoomDebugOverlay.h"
#include "game/net/TransformSync.h"
#include "tests/game/net/RoomClientFixture.h"
#include "tests/game/net/RoomPeer.h"

namespace game::testing {
namespace {

// Another player, speaking the protocol directly with byte packets.
class RawPlayer {
 public:
  // The callback is set before Connect(), so even the first message is kept. It only stores the
  // raw bytes under the lock; parsing waits until a test calls Received().
  explicit RawPlayer(const std::string& url) : ws_(url) {
    ws_.onMessage = [this](std::vector<std::uint8_t> raw) {
      const std::scoped_lock lock(mutex_);
      received_.push_back(std::move(raw));
    };
  }
  bool Connect() { return ws_.Connect(); }
  // Takes the packet by value, since the type is put in front of the body and the caller's packet
  // must stay as it was. `enqueued` picks type 9, used here for joins and announcements; updates
  // go out with type 4.
  void Send(BytePacket packet, bool enqueued) {
    packet.WriteBefore(enqueued ? 9 : 4);
    ws_.Send(packet.bytes);
  }
  // The received messages with this handler code, each with its cursor on the payload.
  std::vector<BytePacket> Received(Handlers code) const {
    const std::scoped_lock lock(mutex_);
    std::vector<BytePacket> out;
    for (const Bytes& raw : received_) {
      // Parses a fresh packet from the stored bytes on each call, so reading from a returned
      // packet never moves the cursor of a later one.
      BytePacket packet(raw, true);
      // Type and handler code take four bytes each, so a shorter message is passed over before
      // ReadInt() runs. That read also leaves the cursor on the first field.
      if (packet.bytes.size() >= 8 && packet.ReadInt() == Code(code)) out.push_back(packet);
    }
    return out;
  }
  void Close() { ws_.Close(); }

 private:
  mutable std::mutex mutex_;
  std::vector<Bytes> received_;
  // Declared last so that it is destroyed first: its callback uses mutex_ and received_, which
  // must outlive the socket.
  engine::WebSocketClient ws_;
};

// Holds the handler code without the engine type; RawPlayer::Send puts the type in front once the
// fields are written.
BytePacket Body(Handlers code) {
  BytePacket packet;
  packet.Write(Code(code));
  return packet;
}

// Each test gets its own server, built with the fixture object and so before SetUp() asks whether
// it is available. Where python3 or its module is missing the tests are skipped, not failed.
class RoomPeerTest : public RoomClientTest {
 protected:
  void SetUp() override {
    if (!peer->available()) GTEST_SKIP() << peer->problem();
  }
  ClientServer& ConnectedClient() {
    ClientServer& client = MakeClient(peer->Url(), true);
    // EXPECT and not ASSERT, because ASSERT can only return from a void function. On a timeout the
    // caller still gets the client, with an empty id.
    EXPECT_TRUE(StepUntil([&] { return !client.clientId().empty(); }));
    return client;
  }
  // Another player that joins the room and announces one object; the id the server gave it.
  std::string JoinWithAnObject(RawPlayer& player) {
    EXPECT_TRUE(player.Connect());
    EXPECT_TRUE(StepUntil([&] { return !player.Received(Handlers::ON_CONNECTED).empty(); }));
    // The EXPECT above does not stop the function, so this return keeps the [0] below off an empty
    // list.
    if (player.Received(Handlers::ON_CONNECTED).empty()) return {};
    const std::string id = player.Received(Handlers::ON_CONNECTED)[0].ReadString();
    player.Send(Body(Handlers::JOIN_RANDOM_ROOM), true);
    EXPECT_TRUE(StepUntil([&] { return !player.Received(Handlers::JOIN_RANDOM_ROOM).empty(); }));
    // The fields are owner, template index and position. The object's own id is not sent: the
    // server adds it as a fourth field when it passes the announcement on.
    BytePacket add = Body(Handlers::ADD_OBJECT);
    add.Write(id);
    add.Write(std::int32_t{0});
    add.Write(std::int32_t{0});
    player.Send(add, true);
    return id;
  }
  // A pointer, so that a test can end the server with reset() and start another in its place.
  std::unique_ptr<RoomPeer> peer = std::make_unique<RoomPeer>();
};

TEST_F(RoomPeerTest, TwoPlayersSeeEachOthersObjectsComeMoveAndGo) {
  ClientServer& client = ConnectedClient();
  client.JoinRoom();
  ASSERT_TRUE(StepUntil([&] { return client.inRoom.load(); }));
  EXPECT_EQ(client.currentRoom(), "sala-1");

  RawPlayer other(peer->Url());
  ASSERT_TRUE(other.Connect());
  ASSERT_TRUE(StepUntil([&] { return !other.Received(Handlers::ON_CONNECTED).empty(); }));
  const std::string otherId = other.Received(Handlers::ON_CONNECTED)[0].ReadString();
  other.Send(Body(Handlers::JOIN_RANDOM_ROOM), true);
  ASSERT_TRUE(StepUntil([&] { return !other.Received(Handlers::JOIN_RANDOM_ROOM).empty(); }));

  // Its object reaches us as a copy that follows its updates.
  BytePacket add = Body(Handlers::ADD_OBJECT);
  add.Write(otherId);
  add.Write(std::int32_t{0});
  add.Write(std::int32_t{0});
  other.Send(add, true);
  ASSERT_TRUE(StepUntil([&] { return client.serverObjects.size() == 1; }));
  // The client has announced nothing yet, so the one entry is the other player's object.
  const std::string copyId = client.serverObjects.Ids()[0];
  auto* copy = dynamic_cast<TransformSync*>(client.serverObjects.Find(copyId));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->owner, otherId);
  BytePacket update = Body(Handlers::UPDATE_OBJECT);
  update.Write(copyId);
  update.Write(engine::Vector3{2, 0, 0});
  update.Write(engine::Vector3{0, 45, 0});
  other.Send(update, false);
  // An exact comparison works because 2.0 has an exact float form and the copy has to end on the
  // sent position, not just come near it.
  ASSERT_TRUE(StepUntil([&] { return copy->transform().position().x == 2.0F; }));

  // Ours reaches it: the announcement's echo first, then updates, never one before.
  auto& own = engine::GameObject::Create("Own").AddComponent<TransformSync>();
  own.transform().SetPosition({0, 0, 4});
  own.Register(0);
  ASSERT_TRUE(StepUntil([&] { return own.registered; }));
  ASSERT_TRUE(StepUntil([&] { return !other.Received(Handlers::UPDATE_OBJECT).empty(); }));
  const std::vector<BytePacket> adds = other.Received(Handlers::ADD_OBJECT);
  // The other player gets its own announcement back first and ours second, hence two, with ours at
  // index 1.
  ASSERT_EQ(adds.size(), 2U);
  // A copy, because reading moves the cursor and `adds` is const.
  BytePacket echo = adds[1];
  EXPECT_EQ(echo.ReadString(), client.clientId());
  EXPECT_EQ(echo.ReadInt(), 0);
  // The position field is read only to bring the cursor to the object id behind it.
  echo.ReadInt();
  EXPECT_EQ(echo.ReadString(), own.id);
  // The other player sent an update of its own earlier, yet the first one it receives must be
  // ours: the server does not send updates back to their sender.
  BytePacket seen = other.Received(Handlers::UPDATE_OBJECT)[0];
  EXPECT_EQ(seen.ReadString(), own.id);
  EXPECT_EQ(seen.ReadVector3(), (engine::Vector3{0, 0, 4}));

  // Leaving removes its objects everywhere.
  other.Close();
  // The Ref turns false once the object is destroyed, so the loop can poll it without touching
  // `copy`, which dangles from then on.
  const engine::Ref<engine::GameObject> copyObject(copy->gameObject());
  ASSERT_TRUE(StepUntil([&] { return !copyObject; }));
  EXPECT_FALSE(client.serverObjects.Contains(copyId));
  EXPECT_TRUE(client.serverObjects.Contains(own.id));
}

TEST_F(RoomPeerTest, TheDebugPanelShowsTheSessionAndItsButtonsWork) {
  ClientServer& client = MakeClient(peer->Url(), false);
  auto& overlay = client.gameObject().AddComponent<RoomDebugOverlay>();
  overlay.objectTemplate = CubeTemplate();
  auto& panels = engine().Module<engine::DebugPanels>();
  // The panel's lines are recorded during a frame, so one has to run before they can be compared.
  Step();
  EXPECT_EQ(panels.lastRecorded(),
            (std::vector<std::string>{"Rooms", "Disconnected", "[Conectar]"}));

  // A client that does not connect by itself is connected from the panel.
  panels.PressWhenShown(RoomDebugOverlay::kConnectButton);
  // Join and Add are queued while the panel offers only [Conectar]. Each press waits until its
  // button is shown, so the three run in order as the session moves on.
  panels.PressWhenShown(RoomDebugOverlay::kJoinButton);
  panels.PressWhenShown(RoomDebugOverlay::kAddButton);
  ASSERT_TRUE(StepUntil([&] { return client.inRoom.load(); }));
  ASSERT_TRUE(StepUntil([&] { return client.serverObjects.size() == 1; }));
  // StepUntil returns without a further frame once its condition holds; this one records the panel
  // in its final state.
  Step();
  EXPECT_TRUE(panels.pendingPresses().empty());
  const std::vector<std::string> shown = panels.lastRecorded();
  ASSERT_GE(shown.size(), 2U);
  EXPECT_EQ(shown[1], "Connected (" + client.clientId() + ")");
  EXPECT_NE(std::find(shown.begin(), shown.end(), "[AddObject]"), shown.end());
  auto* added = client.serverObjects.Find(client.serverObjects.Ids()[0]);
  ASSERT_NE(added, nullptr);
  EXPECT_TRUE(added->isLocal());
  EXPECT_EQ(added->templateIndex, 0);
  EXPECT_EQ(added->transform().position(), engine::Vector3::Zero());
}

TEST_F(RoomPeerTest, AfterTheServerComesBackTheClientRejoinsAndRegistersItsObjectsAgain) {
  ClientServer& client = ConnectedClient();
  client.JoinRoom();
  ASSERT_TRUE(StepUntil([&] { return client.inRoom.load(); }));
  auto& own = engine::GameObject::Create("Own").AddComponent<TransformSync>();
  own.transform().SetPosition({40, 0, 25});
  own.Register(0);
  ASSERT_TRUE(StepUntil([&] { return own.registered; }));
  auto other = std::make_unique<RawPlayer>(peer->Url());
  JoinWithAnObject(*other);
  ASSERT_TRUE(StepUntil([&] { return client.serverObjects.size() == 2; }));
  // Read while the server still exists, so that the next one can listen where the client will try
  // again.
  const int port = peer->port();

  other.reset();
  peer.reset();  // the server goes away, and comes back knowing nothing
  ASSERT_TRUE(StepUntil([&] { return !client.wsConnected.load(); }));
  StepSeconds(0.5);
  peer = std::make_unique<RoomPeer>(60.0, port);
  ASSERT_TRUE(peer->available()) << peer->problem();
  // The line is logged once per session, so a count of 2 means the second connection is made. The
  // longer limit leaves room for the client's wait between attempts.
  ASSERT_TRUE(StepUntil([&] { return log().Count("conectou ao servidor: ") == 2; }, 15.0));
  // No button pressed: the player was in a room, so the new session joins one.
  ASSERT_TRUE(StepUntil([&] { return client.inRoom.load() && own.registered; }));
  EXPECT_EQ(log().Count("conectou randomicamente"), 2);
  EXPECT_EQ(own.owner, client.clientId());
  EXPECT_TRUE(own.isLocal());
  // The object was created as "Own" and has been registered twice. The name must hold the present
  // id alone, not the old session's id with the new one behind it.
  EXPECT_EQ(own.gameObject().name, "Own " + own.id);
  EXPECT_EQ(own.transform().position(), (engine::Vector3{40, 0, 25}))
      << "our own car stays where we drive it, not drawn to the origin as a copy";
  // Registering again must reuse the object's entry; a second one would make this 2.
  EXPECT_EQ(client.localObjects.size(), 1U);

  // A player of the new session sees our object once, and we see its object once.
  other = std::make_unique<RawPlayer>(peer->Url());
  const std::string newOtherId = JoinWithAnObject(*other);
  ASSERT_TRUE(StepUntil([&] {
    return client.serverObjects.size() == 2 && !other->Received(Handlers::UPDATE_OBJECT).empty();
  }));
  // Gives a late duplicate or a second registration time to arrive before the counts are checked.
  StepSeconds(0.5);
  EXPECT_EQ(client.serverObjects.size(), 2U);
  EXPECT_TRUE(client.serverObjects.Contains(own.id));
  std::vector<TransformSync*> copies;
  // Searches the scene and not the registry: a copy left over from the old session could be gone
  // from serverObjects and still exist as an object.
  for (TransformSync* sync : engine::FindObjectsOfType<TransformSync>()) {
    if (sync != &own) copies.push_back(sync);
  }
  ASSERT_EQ(copies.size(), 1U) << "the old session's copy is gone";
  EXPECT_EQ(copies[0]->owner, newOtherId);
  EXPECT_EQ(log().Count("registering, inRoom, packet written, sent, registered"), 2)
      << "one registration per session";
  BytePacket seen = other->Received(Handlers::UPDATE_OBJECT).back();
  EXPECT_EQ(seen.ReadString(), own.id);
  EXPECT_EQ(seen.ReadVector3(), (engine::Vector3{40, 0, 25}));
}

TEST_F(RoomPeerTest, DestroyingTheClientWhileUpdatesPourInIsSafe) {
  ClientServer& client = ConnectedClient();
  client.JoinRoom();
  ASSERT_TRUE(StepUntil([&] { return client.inRoom.load(); }));
  RawPlayer other(peer->Url());
  ASSERT_TRUE(other.Connect());
  ASSERT_TRUE(StepUntil([&] { return !other.Received(Handlers::ON_CONNECTED).empty(); }));
  const std::string otherId = other.Received(Handlers::ON_CONNECTED)[0].ReadString();
  other.Send(Body(Handlers::JOIN_RANDOM_ROOM), true);
  BytePacket add = Body(Handlers::ADD_OBJECT);
  add.Write(otherId);
  add.Write(std::int32_t{0});
  add.Write(std::int32_t{0});
  other.Send(add, true);
  ASSERT_TRUE(StepUntil([&] { return client.serverObjects.size() == 1; }));
  const std::string copyId = client.serverObjects.Ids()[0];

  // The copies and the client go in one frame while updates keep arriving on the receiving
  // thread: nothing may reach a freed object or a freed registry.
  std::atomic<bool> stop{false};
  // From here to join() only EXPECT may be used. An ASSERT would return with the thread still
  // joinable, and destroying such a std::thread ends the process.
  std::thread sender([&] {
    for (int i = 0; !stop; ++i) {
      BytePacket update = Body(Handlers::UPDATE_OBJECT);
      update.Write(copyId);
      // The x value runs through 0 to 9, so successive updates carry different positions.
      update.Write(engine::Vector3{static_cast<float>(i % 10), 0, 0});
      update.Write(engine::Vector3{});
      other.Send(update, false);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  // Lets updates reach the living client and copy first, so that the destruction falls in the
  // middle of the stream.
  StepSeconds(0.2);
  // Looked up before anything is destroyed, because the registry belongs to the client.
  engine::GameObject& copy = client.serverObjects.Find(copyId)->gameObject();
  // Destroy() only marks the object; both go during the Step() below, which puts client and copy
  // in the same frame.
  engine::Destroy(client.gameObject());
  engine::Destroy(copy);
  Step();
  EXPECT_EQ(ClientServer::instance, nullptr);
  // The sender keeps going for another 100 ms, so messages still arrive after the client is gone.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  stop = true;
  // The thread uses `other`, `copyId` and `stop` by reference, so it has to end before they leave
  // scope.
  sender.join();
}

}  // namespace
}  // namespace game::testing
