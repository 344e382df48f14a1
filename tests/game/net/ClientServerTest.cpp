/*
 * Tests the room client from both ends: messages are fed to OnMessage as a server would send them,
 * and packets it sends are read back from an echo server. The path under test is one life cycle:
 * the server gives an id, a room is joined, own objects are announced by their position in
 * localObjects, an echo names them, and updates and removals follow by id. Announcements from
 * others become copies built from templates, held with the named own objects in serverObjects.
 * Scene changes wait for the main thread's frame, while updates take effect within OnMessage,
 * which is why some checks come after a Step and others do not.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Ref.h"
#include "game/net/ClientServer.h"
#include "game/net/TransformSync.h"
#include "tests/game/net/RoomClientFixture.h"
#include "tests/support/WebSocketEchoServer.h"

namespace game::testing {
namespace {

class ClientServerTest : public RoomClientTest {
 protected:
  // An own object that asked to be registered with template 0.
  TransformSync& Own(const std::string& name = "Own") {
    // Register only asks. The object enters localObjects and gets its owner in the frames that
    // follow, so callers step before they look at either.
    auto& sync = engine::GameObject::Create(name).AddComponent<TransformSync>();
    sync.Register(0);
    return sync;
  }
  // Counts own objects and copies alike, so an unwanted copy shows up as one too many.
  static std::vector<TransformSync*> Synced() { return engine::FindObjectsOfType<TransformSync>(); }
};

TEST_F(ClientServerTest, TheServerGivesTheIdAndTheRoomAndALaterReplyOverwritesIt) {
  ClientServer& client = MakeClient();
  EXPECT_EQ(ClientServer::instance, &client);
  EXPECT_TRUE(client.clientId().empty());
  // The first number is the packet type. A reply of type 4 is handled inside the call, so the id
  // can be read on the next line; one of type 9 is queued until a frame runs.
  client.OnMessage(Message(4, Handlers::ON_CONNECTED).Str("abc"));
  EXPECT_EQ(client.clientId(), "abc");
  EXPECT_TRUE(log().Contains("conectou ao servidor: abc"));

  client.OnMessage(Message(9, Handlers::JOIN_RANDOM_ROOM).Str("sala-1"));
  EXPECT_FALSE(client.inRoom) << "an enqueued reply waits for the frame";
  Step();
  EXPECT_TRUE(client.inRoom);
  EXPECT_EQ(client.currentRoom(), "sala-1");
  EXPECT_TRUE(log().Contains("conectou randomicamente à sala: sala-1"));
  client.OnMessage(Message(4, Handlers::JOIN_RANDOM_ROOM).Str("sala-2"));
  EXPECT_EQ(client.currentRoom(), "sala-2");
}

TEST_F(ClientServerTest, AnEchoNamesTheOwnObjectARemoteAnnouncementMakesOneCopy) {
  ClientServer& client = MakeClient();
  Join(client);
  TransformSync& own = Own();
  Step(2);
  ASSERT_EQ(client.localObjects.size(), 1U);
  EXPECT_EQ(own.owner, "me");

  // Arguments are owner, template index, position in the owner's localObjects, and id. The owner
  // equals this client's id, so this is taken as an answer to its own announcement and position 0
  // picks the object to name.
  client.OnMessage(Add("me", 0, 0, "o1"));
  Step(2);
  EXPECT_EQ(own.id, "o1");
  EXPECT_TRUE(own.registered);
  EXPECT_EQ(own.gameObject().name, "Own o1");
  EXPECT_EQ(Synced().size(), 1U) << "the echo of an own object makes no copy";
  EXPECT_EQ(client.serverObjects.Find("o1"), &own);
  EXPECT_TRUE(log().Contains("LOCAL, owner:me, prefab:0, id:o1"));

  // Position 7 refers to the other player's list and means nothing here. The copy is made although
  // this client has just one own object.
  client.OnMessage(Add("you", 0, 7, "o2"));
  Step();
  ASSERT_EQ(Synced().size(), 2U);
  TransformSync* const copy = client.serverObjects.Find("o2") != nullptr
                                  ? dynamic_cast<TransformSync*>(client.serverObjects.Find("o2"))
                                  : nullptr;
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->owner, "you");
  EXPECT_EQ(copy->id, "o2");
  EXPECT_EQ(copy->gameObject().name, "Cube");
  EXPECT_FALSE(copy->isLocal());
  EXPECT_TRUE(log().Contains("REMOTE, owner:you, prefab:0, id:o2"));

  // A template the list does not have, or an id already taken, registers nothing new.
  client.OnMessage(Add("you", 5, 0, "o3"));
  client.OnMessage(Add("you", -1, 0, "o4"));
  Step();
  EXPECT_EQ(Synced().size(), 2U);
  client.OnMessage(Add("you", 0, 0, "o2"));
  Step();
  EXPECT_EQ(client.serverObjects.Find("o2"), copy) << "the registry keeps its first entry";
  EXPECT_EQ(client.serverObjects.size(), 2U);
}

TEST_F(ClientServerTest, AnEchoGoesToTheOwnObjectAtThePositionItCarries) {
  ClientServer& client = MakeClient();
  Join(client);
  TransformSync& first = Own("First");
  TransformSync& second = Own("Second");
  Step(2);
  ASSERT_EQ(client.localObjects.size(), 2U);

  // The echoes arrive in the opposite order to the announcements. Position 1 must name the second
  // object, so matching by arrival order would fail here.
  client.OnMessage(Add("me", 0, 1, "b"));
  Step();
  EXPECT_EQ(second.id, "b");
  EXPECT_TRUE(first.id.empty()) << "the first own object still waits for its own echo";
  client.OnMessage(Add("me", 0, 0, "a"));
  client.OnMessage(Add("me", 0, 9, "stray"));  // no own object there
  // An object that has its id keeps it: position 1 is "b" already, and "again" must neither
  // replace that nor become an entry of its own.
  client.OnMessage(Add("me", 0, 1, "again"));  // already named
  Step();
  EXPECT_EQ(first.id, "a");
  EXPECT_EQ(second.id, "b");
  EXPECT_EQ(client.serverObjects.size(), 2U);
  EXPECT_EQ(Synced().size(), 2U);
}

TEST_F(ClientServerTest, UpdatesReachOnlyRegisteredObjectsAndShortOnesKeepWhatTheyRead) {
  ClientServer& client = MakeClient();
  Join(client);
  client.OnMessage(Update("o9", {1, 2, 3}, {0, 90, 0}));
  EXPECT_EQ(log().Count("Erro no object with id 'o9'"), 1) << "an update before its add is lost";

  client.OnMessage(Add("you", 0, 0, "o9"));
  Step();
  auto* copy = dynamic_cast<TransformSync*>(client.serverObjects.Find("o9"));
  ASSERT_NE(copy, nullptr);
  // No Step follows: the values can be read as soon as OnMessage returns, unlike the announcement
  // above, which needed a frame.
  client.OnMessage(Update("o9", {1, 2, 3}, {0, 90, 0}));
  EXPECT_EQ(copy->pos(), (engine::Vector3{1, 2, 3}));
  EXPECT_EQ(copy->eul(), (engine::Vector3{0, 90, 0}));

  // Only the position fits: it is kept, the angles stay, and the failure is logged.
  client.OnMessage(Message(4, Handlers::UPDATE_OBJECT).Str("o9").Vec({4, 5, 6}));
  EXPECT_EQ(copy->pos(), (engine::Vector3{4, 5, 6}));
  EXPECT_EQ(copy->eul(), (engine::Vector3{0, 90, 0}));
  EXPECT_TRUE(log().Contains(engine::LogLevel::kError, "Erro BytePacket"));

  // Taken while the copy still exists. After the removal the raw pointer must not be used, but the
  // Ref can still be asked and turns false once the object is destroyed.
  const engine::Ref<engine::GameObject> copyObject(copy->gameObject());
  client.OnMessage(Message(9, Handlers::REMOVE_OBJECT).Str("o9"));
  // An id that nobody holds goes in right behind the real one, to show that it does not disturb
  // the removal before it.
  client.OnMessage(Message(9, Handlers::REMOVE_OBJECT).Str("nobody"));
  Step(2);
  EXPECT_FALSE(copyObject) << "removed from the scene";
  EXPECT_FALSE(client.serverObjects.Contains("o9"));
  client.OnMessage(Update("o9", {7, 7, 7}, {0, 0, 0}));
  // The log is cumulative: one line from the update sent before the announcement and one from the
  // update after the removal.
  EXPECT_EQ(log().Count("Erro no object with id 'o9'"), 2);
}

TEST_F(ClientServerTest, SceneMessagesFromTheReceivingThreadWaitForTheMainThread) {
  ClientServer& client = MakeClient();
  Join(client);
  // A server that sends ADD_OBJECT as MESSAGE: the copy is made at the next frame, not on the
  // receiving thread.
  std::thread([&] { client.OnMessage(Add("you", 0, 0, "o1").bytes()); }).join();
  // The thread was joined before this check, so the message has been delivered in full and is
  // waiting for a frame rather than still on its way.
  EXPECT_TRUE(Synced().empty());
  Step();
  ASSERT_EQ(Synced().size(), 1U);
  std::thread([&] { client.OnMessage(Message(4, Handlers::REMOVE_OBJECT).Str("o1")); }).join();
  EXPECT_TRUE(client.serverObjects.Contains("o1"));
  Step(2);
  EXPECT_FALSE(client.serverObjects.Contains("o1"));
  EXPECT_TRUE(Synced().empty());
}

TEST_F(ClientServerTest, UpdatesOnTheReceivingThreadRaceAddsAndRemovesSafely) {
  ClientServer& client = MakeClient();
  Join(client);
  constexpr int kObjects = 16;
  std::atomic<bool> stop{false};
  std::thread receiver([&] {
    for (int round = 0; !stop; ++round) {
      // The ids repeat every 16 rounds, so round 17 updates "o1" again. Depending on the moment,
      // the object exists, is being removed or is not there at all.
      const std::string id = "o" + std::to_string(round % kObjects);
      client.OnMessage(Update(id, {static_cast<float>(round), 0, 0}, {0, 0, 0}).bytes());
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
  });
  for (int cycle = 0; cycle < 30; ++cycle) {
    for (int i = 0; i < kObjects; ++i) {
      client.OnMessage(Add("you", 0, 0, "o" + std::to_string(i)));
    }
    Step();
    // Takes the even ids, eight of the sixteen, by server message. The odd ones are destroyed
    // through the scene below, so both ways out of the registry run against the updates.
    for (int i = 0; i < kObjects; i += 2) {
      client.OnMessage(Message(9, Handlers::REMOVE_OBJECT).Str("o" + std::to_string(i)));
    }
    Step();
    // The survivors go with their scene objects, as a scene change would take them.
    for (TransformSync* sync : Synced())
      engine::Destroy(sync->gameObject());
    Step();
  }
  // Must come before the join, because the receiver loops until it sees this flag.
  stop = true;
  receiver.join();
  EXPECT_EQ(client.serverObjects.size(), 0U) << "destroyed objects leave the registry";
  client.OnMessage(Add("you", 0, 0, "last"));
  Step();
  client.OnMessage(Update("last", {5, 0, 0}, {0, 0, 0}));
  auto* last = dynamic_cast<TransformSync*>(client.serverObjects.Find("last"));
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->pos().x, 5.0F);
}

TEST_F(ClientServerTest, ARoomOfThousandsOfObjectsComesMovesAndGoes) {
  ClientServer& client = MakeClient();
  Join(client);
  constexpr int kObjects = 3000;
  for (int i = 0; i < kObjects; ++i) {
    client.OnMessage(Add("you", 0, 0, "o" + std::to_string(i)));
  }
  // A single frame has to build all 3000 copies, as the count is checked straight after it.
  Step();
  ASSERT_EQ(client.serverObjects.size(), static_cast<std::size_t>(kObjects));
  std::thread([&] {
    for (int i = 0; i < kObjects; ++i) {
      client.OnMessage(Update("o" + std::to_string(i), {static_cast<float>(i), 0, 0}, {}).bytes());
    }
  }).join();
  Step();
  // Each object was sent its own number as x, so "o2999" must hold 2999, a value a float stores
  // exactly. An update given to the wrong object would show here.
  const auto* last = dynamic_cast<TransformSync*>(client.serverObjects.Find("o2999"));
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->pos().x, 2999.0F);
  for (int i = 0; i < kObjects; ++i) {
    client.OnMessage(Message(9, Handlers::REMOVE_OBJECT).Str("o" + std::to_string(i)));
  }
  Step(2);
  EXPECT_EQ(client.serverObjects.size(), 0U);
  EXPECT_TRUE(Synced().empty());
}

TEST_F(ClientServerTest, RandomAndTruncatedServerMessagesLeaveTheClientWorking) {
  ClientServer& client = MakeClient();
  Join(client);
  // The seed is fixed, so each run feeds the same sequence and a failure can be repeated.
  std::mt19937 random(20261224);
  const std::vector<Handlers> codes{Handlers::ON_CONNECTED, Handlers::JOIN_RANDOM_ROOM,
                                    Handlers::ADD_OBJECT, Handlers::REMOVE_OBJECT,
                                    Handlers::UPDATE_OBJECT};
  const std::vector<Bytes> valid{Add("you", 0, 0, "x"), Update("x", {1, 1, 1}, {}),
                                 Message(9, Handlers::REMOVE_OBJECT).Str("x")};
  for (int i = 0; i < 4000; ++i) {
    Bytes message;
    if (i % 2 == 0) {
      // A real message cut short, or with a byte changed.
      message = valid[random() % valid.size()];
      // The added 1 lets the new length run from 0 to the full size, so empty and uncut messages
      // both occur. The check below keeps the empty ones away from a modulo by zero.
      message.resize(random() % (message.size() + 1));
      if (!message.empty() && random() % 2 == 0) {
        message[random() % message.size()] = static_cast<std::uint8_t>(random());
      }
    } else {
      // These messages have a correct type and handler code followed by 0 to 47 random bytes, so
      // they get past the dispatch and test how each handler reads its payload.
      BytePacket packet;
      packet.Write(std::int32_t{random() % 2 == 0 ? 4 : 9});
      packet.Write(Code(codes[random() % codes.size()]));
      const std::size_t length = random() % 48;
      for (std::size_t b = 0; b < length; ++b)
        packet.bytes.push_back(static_cast<std::uint8_t>(random()));
      message = packet.bytes;
    }
    client.OnMessage(message);
    // A frame after every hundredth message lets queued work run amid the noise instead of all at
    // the end.
    if (i % 100 == 0) Step();
  }
  Step(2);
  // Whatever it went through, a well-formed session still works.
  client.OnMessage(Message(4, Handlers::ON_CONNECTED).Str("me"));
  client.OnMessage(Add("you", 0, 0, "after"));
  Step();
  auto* copy = dynamic_cast<TransformSync*>(client.serverObjects.Find("after"));
  ASSERT_NE(copy, nullptr);
  client.OnMessage(Update("after", {2, 0, 0}, {}));
  EXPECT_EQ(copy->pos().x, 2.0F);
}

// What the client puts on the wire, read back from an echo server's copies in `history`.
class ClientServerWireTest : public ClientServerTest {
 protected:
  ClientServer& Connected() {
    ClientServer& client = MakeClient(echo.Url("/socket.io/"));
    client.Connect();
    // Frames keep running while it waits, so a test gets its client with the socket already open.
    EXPECT_TRUE(StepUntil([&] { return client.wsConnected.load(); }));
    return client;
  }
  // The packets echoed back with this handler code, oldest first.
  static std::vector<Bytes> Sent(const ClientServer& client, Handlers code) {
    std::vector<Bytes> out;
    // The history runs from newest to oldest and is walked backwards to put the oldest first. It
    // holds whatever the client received, so messages a test passes to OnMessage itself are
    // counted along with the echoes.
    const std::vector<BytePacket> history = client.history();
    for (auto it = history.rbegin(); it != history.rend(); ++it) {
      // A packet starts with a four-byte type and a four-byte code, low byte first. Byte 4 is
      // therefore the code's lowest byte, enough to tell the codes used here apart, and the size
      // check comes first so shorter packets are not read past their end.
      if (it->bytes.size() >= 8 && it->bytes[4] == static_cast<std::uint8_t>(Code(code))) {
        out.push_back(it->bytes);
      }
    }
    return out;
  }
  bool WaitSent(const ClientServer& client, Handlers code, std::size_t count) {
    return StepUntil([&] { return Sent(client, code).size() >= count; });
  }

  testing_support::WebSocketEchoServer echo;
};

TEST_F(ClientServerWireTest, TheJoinRequestIsEightBytes) {
  ClientServer& client = Connected();
  client.JoinRoom();
  ASSERT_TRUE(WaitSent(client, Handlers::JOIN_RANDOM_ROOM, 1));
  // Type 9, then code 0x66, which is 102, each as four bytes with the lowest first. Nothing
  // follows, since a random room needs no name.
  EXPECT_EQ(Sent(client, Handlers::JOIN_RANDOM_ROOM)[0], (Bytes{9, 0, 0, 0, 0x66, 0, 0, 0}));
}

// The echo server sends the join by name straight back, which is how a server refuses it.
TEST_F(ClientServerWireTest, AJoinByNameCarriesTheNameAndARefusalIsKeptOrFallsBackToRandom) {
  ClientServer& client = Connected();
  client.OnMessage(Message(4, Handlers::ON_CONNECTED).Str("me"));
  client.JoinNamedRoom("Sala 2");
  ASSERT_TRUE(WaitSent(client, Handlers::JOIN_NAMED_ROOM, 1));
  // After the eight header bytes comes the name's length, 6, and then its six characters without a
  // terminator, 18 bytes in total.
  EXPECT_EQ(Sent(client, Handlers::JOIN_NAMED_ROOM)[0],
            (Bytes{9, 0, 0, 0, 110, 0, 0, 0, 6, 0, 0, 0, 'S', 'a', 'l', 'a', ' ', '2'}));
  // Refused before any room took the player: the drive is told, and no later session asks.
  ASSERT_TRUE(StepUntil([&] { return client.refusedRoom() == "Sala 2"; }));
  EXPECT_FALSE(client.inRoom);
  EXPECT_TRUE(Sent(client, Handlers::JOIN_RANDOM_ROOM).empty());
  client.OnMessage(Message(9, Handlers::ON_CONNECTED).Str("me2"));
  StepSeconds(0.3);
  // Still one request after 0.3 s in the new session, so the refused name was dropped and not
  // asked for again.
  EXPECT_EQ(Sent(client, Handlers::JOIN_NAMED_ROOM).size(), 1U);

  // Taken in, a new session asks for the same room; refused then (a restarted server has
  // none of the old rooms), it joins whichever has a place. (The answers are given before
  // the echoes, the refusals, are handled at the next frame.)
  ClientServer& again = Connected();
  again.OnMessage(Message(4, Handlers::ON_CONNECTED).Str("you"));
  again.JoinNamedRoom("Sala 3");
  again.OnMessage(Message(4, Handlers::JOIN_RANDOM_ROOM).Str("Sala 3"));
  EXPECT_EQ(again.currentRoom(), "Sala 3");
  again.OnMessage(Message(4, Handlers::ON_CONNECTED).Str("you2"));
  ASSERT_TRUE(WaitSent(again, Handlers::JOIN_NAMED_ROOM, 2));
  // The second request must match the first byte for byte, which shows that the room name survived
  // the change of session.
  EXPECT_EQ(Sent(again, Handlers::JOIN_NAMED_ROOM)[1], Sent(again, Handlers::JOIN_NAMED_ROOM)[0]);
  // The history holds the answer given above too; the fallback is the 8-byte request.
  EXPECT_TRUE(StepUntil([&] {
    const std::vector<Bytes> joins = Sent(again, Handlers::JOIN_RANDOM_ROOM);
    return std::count(joins.begin(), joins.end(), Bytes{9, 0, 0, 0, 0x66, 0, 0, 0}) > 0;
  })) << "the fallback";
  // The player had been in this room before, so a refusal on the way back leads to the fallback
  // and is not reported as a refused choice.
  EXPECT_TRUE(again.refusedRoom().empty());
}

TEST_F(ClientServerWireTest, OwnObjectsSendFromTheirIdOnAndSayWhenTheyAreGone) {
  ClientServer& client = Connected();
  Join(client);
  TransformSync& own = Own();
  own.transform().SetPosition({1, 2, 3});
  Step(2);
  ASSERT_TRUE(WaitSent(client, Handlers::ADD_OBJECT, 1));
  // Built this way, the packet takes its type from the first four bytes and leaves the reading
  // position at the code, so the first ReadInt gives 120.
  BytePacket announced(Sent(client, Handlers::ADD_OBJECT)[0], true);
  EXPECT_EQ(announced.type, EnginePacketType::ENQUEUED);
  EXPECT_EQ(announced.ReadInt(), 120);
  EXPECT_EQ(announced.ReadString(), "me");
  EXPECT_EQ(announced.ReadInt(), 0) << "template index";
  EXPECT_EQ(announced.ReadInt(), 0) << "position in localObjects";
  StepSeconds(0.5);
  EXPECT_TRUE(Sent(client, Handlers::UPDATE_OBJECT).empty()) << "nothing before the id";

  client.OnMessage(Add("me", 0, 0, "o1"));
  Step(2);  // the echo, then the registration step that starts the send
  ASSERT_TRUE(WaitSent(client, Handlers::UPDATE_OBJECT, 1));
  BytePacket update(Sent(client, Handlers::UPDATE_OBJECT)[0], true);
  EXPECT_EQ(update.type, EnginePacketType::MESSAGE);
  // Type, code and string length take 4 bytes each, "o1" takes 2, and the position and angles are
  // two vectors of 12 bytes: 38 in all.
  EXPECT_EQ(update.bytes.size(), 4U + 4U + 4U + 2U + 24U);
  EXPECT_EQ(update.ReadInt(), 122);
  EXPECT_EQ(update.ReadString(), "o1");
  EXPECT_EQ(update.ReadVector3(), (engine::Vector3{1, 2, 3}));

  engine::Destroy(own.gameObject());
  Step();
  ASSERT_TRUE(WaitSent(client, Handlers::REMOVE_OBJECT, 1));
  EXPECT_EQ(Sent(client, Handlers::REMOVE_OBJECT)[0],
            (Bytes{9, 0, 0, 0, 121, 0, 0, 0, 2, 0, 0, 0, 'o', '1'}));
  EXPECT_FALSE(client.serverObjects.Contains("o1"));
}

TEST_F(ClientServerWireTest, ANewSessionDropsOldCopiesAndAnnouncesOwnObjectsAgain) {
  ClientServer& client = Connected();
  // The echoes of what goes on the wire, counted as they come back (the history is too short
  // with the updates going on): a join request is the 8-byte one, an announcement the one
  // without an id.
  auto joins = std::make_shared<std::atomic<int>>(0);
  client.On(Code(Handlers::JOIN_RANDOM_ROOM), [joins](const BinaryIOEvent& e) {
    // Eight bytes are a header without a payload, which is the client's own request. The answer
    // given further down carries a room name, so it is longer and not counted.
    if (e.data->bytes.size() == 8) ++*joins;
  });
  auto announced = std::make_shared<std::vector<std::pair<std::string, std::int32_t>>>();
  client.On(Code(Handlers::ADD_OBJECT), [announced](const BinaryIOEvent& e) {
    BytePacket& add = *e.data;
    const std::string owner = add.ReadString();
    add.ReadInt();
    // If reading the position ends the packet, no id follows and this is the client's own
    // announcement coming back. The Add messages given below still have an id left to read and are
    // passed over.
    const std::int32_t position = add.ReadInt();
    if (add.position == static_cast<std::int32_t>(add.bytes.size()))
      announced->emplace_back(owner, position);
  });
  const auto joinRequests = [joins] { return joins->load(); };
  const auto positionsAnnouncedBy = [announced](const std::string& owner) {
    std::vector<std::int32_t> positions;
    for (const auto& [who, position] : *announced) {
      if (who == owner) positions.push_back(position);
    }
    return positions;
  };

  Join(client);
  client.JoinRoom();  // the player's press: from now on every new session joins by itself
  TransformSync& registered = Own("Registered");
  TransformSync& waiting = Own("Waiting");
  Step(2);
  client.OnMessage(Add("me", 0, 0, "o1"));    // the first one's echo; the second never comes
  client.OnMessage(Add("them", 0, 0, "o9"));  // another player's object
  Step(2);
  ASSERT_TRUE(registered.registered);
  ASSERT_FALSE(waiting.registered);
  // Remembers the copy through a Ref, because the new session destroys it and leaves a plain
  // pointer dangling.
  const engine::Ref<engine::GameObject> oldCopy(client.serverObjects.Find("o9")->gameObject());
  ASSERT_TRUE(StepUntil([&] { return joinRequests() == 1; }));

  // The server came back: a new id. The old room and its objects are gone there.
  client.OnMessage(Message(9, Handlers::ON_CONNECTED).Str("me2"));
  Step();
  EXPECT_FALSE(oldCopy) << "the old session's copy is not kept beside the new one";
  EXPECT_EQ(client.serverObjects.size(), 0U);
  EXPECT_EQ(registered.owner, "me2") << "still ours, so not smoothed towards the origin";
  EXPECT_TRUE(registered.id.empty());
  EXPECT_EQ(registered.gameObject().name, "Registered");
  ASSERT_TRUE(StepUntil([&] { return joinRequests() == 2; })) << "it joins by itself";

  client.OnMessage(Message(9, Handlers::JOIN_RANDOM_ROOM).Str("sala-7"));
  ASSERT_TRUE(StepUntil([&] { return positionsAnnouncedBy("me2").size() >= 2; }));
  // Gives a surplus announcement time to arrive. The exact comparison that follows would then see
  // a third entry and fail.
  StepSeconds(0.2);
  EXPECT_EQ(positionsAnnouncedBy("me2"), (std::vector<std::int32_t>{0, 1}))
      << "each own object announced once again, positions counted afresh";
  ASSERT_EQ(client.localObjects.size(), 2U);
  // The order in which the two objects are announced again is not assumed. Whichever index this
  // one has, 0 or 1, the other object has 1 minus that.
  const std::int32_t registeredAt = client.localObjects[0].Get() == &registered ? 0 : 1;
  client.OnMessage(Add("me2", 0, registeredAt, "n1"));
  client.OnMessage(Add("me2", 0, 1 - registeredAt, "n2"));
  client.OnMessage(Add("them2", 0, 0, "n3"));
  Step(2);
  EXPECT_EQ(registered.id, "n1");
  EXPECT_EQ(waiting.id, "n2");
  EXPECT_TRUE(registered.registered && waiting.registered);
  EXPECT_EQ(client.serverObjects.Ids(), (std::vector<std::string>{"n1", "n2", "n3"}));
}

TEST_F(ClientServerWireTest, ObjectsTheServerRemovedOrOthersOwnSendNothing) {
  ClientServer& client = Connected();
  Join(client);
  // Another player's copy is made first, yet the own object still answers to position 0 below,
  // since copies take no place in localObjects.
  client.OnMessage(Add("you", 0, 0, "copy"));
  TransformSync& own = Own();
  Step(2);
  client.OnMessage(Add("me", 0, 0, "mine"));
  Step(2);
  ASSERT_TRUE(WaitSent(client, Handlers::UPDATE_OBJECT, 1));
  client.OnMessage(Message(9, Handlers::REMOVE_OBJECT).Str("mine"));
  client.OnMessage(Message(9, Handlers::REMOVE_OBJECT).Str("copy"));
  Step(3);
  EXPECT_FALSE(client.serverObjects.Contains("mine"));
  // If the removed object were still sending, its packets would have time to come back before the
  // checks.
  StepSeconds(0.3);
  for (const Bytes& sent : Sent(client, Handlers::UPDATE_OBJECT)) {
    BytePacket packet(sent, true);
    packet.ReadInt();
    EXPECT_EQ(packet.ReadString(), "mine") << "a copy never speaks for its owner";
  }
  EXPECT_EQ(Sent(client, Handlers::REMOVE_OBJECT).size(), 2U)
      << "only the server's two removals: the one it made is not announced again";
  (void)own;
}

TEST_F(ClientServerWireTest, DisablingStopsTheSendAndEnablingSendsAtOnce) {
  ClientServer& client = Connected();
  Join(client);
  TransformSync& own = Own();
  Step(2);
  client.OnMessage(Add("me", 0, 0, "o1"));
  Step(2);
  // Waiting for two updates shows that the send repeats, so the silence after disabling is a real
  // stop and not just the end of a single send.
  ASSERT_TRUE(WaitSent(client, Handlers::UPDATE_OBJECT, 2));
  own.SetEnabled(false);
  EXPECT_TRUE(own.stopInvoke());
  StepSeconds(0.1);  // what was on the way arrives
  const std::size_t before = Sent(client, Handlers::UPDATE_OBJECT).size();
  StepSeconds(0.5);
  EXPECT_EQ(Sent(client, Handlers::UPDATE_OBJECT).size(), before);
  own.SetEnabled(true);
  EXPECT_FALSE(own.stopInvoke());
  // One more than the count taken during the pause, so an update from before the pause cannot
  // satisfy it.
  EXPECT_TRUE(WaitSent(client, Handlers::UPDATE_OBJECT, before + 1));
}

}  // namespace
}  // namespace game::testing
