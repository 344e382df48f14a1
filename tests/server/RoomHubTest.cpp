#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "game/net/BytePacket.h"
#include "server/RoomHub.h"

namespace {

using game::BytePacket;
using server::Message;
using server::RoomHub;

// A connection that keeps what it is sent, and under which object key each state came.
class FakePeer : public server::RoomPeer {
 public:
  void Deliver(const Message& message) override { sent.push_back(*message); }
  void DeliverState(const Message& message, std::uint64_t object) override {
    sent.push_back(*message);
    stateKeys.push_back(object);
  }
  std::vector<std::vector<std::uint8_t>> sent;
  std::vector<std::uint64_t> stateKeys;
};

// A decoded server message: engine type, code, and the packet at the payload.
struct Decoded {
  std::int32_t type = 0;
  std::int32_t code = 0;
  BytePacket packet;
};

// Leaves the read position behind the header, so callers go on reading the payload in wire order.
// A message of under 8 bytes, such as the pong {3}, has no code, and code stays 0.
Decoded Decode(const std::vector<std::uint8_t>& bytes) {
  Decoded d;
  d.packet = BytePacket(bytes, false);
  d.type = d.packet.ReadInt();
  if (bytes.size() >= 8) d.code = d.packet.ReadInt();
  return d;
}

// An int takes four bytes, low byte first: Bytes({9, 102}) is 9 0 0 0 102 0 0 0.
std::vector<std::uint8_t> Bytes(std::initializer_list<std::int32_t> ints) {
  BytePacket packet;
  for (const std::int32_t value : ints)
    packet.Write(value);
  return packet.bytes;
}

// The request carries no object id. The hub picks one and puts it after the position in the
// message it sends to the room.
std::vector<std::uint8_t> AddObject(const std::string& owner, std::int32_t templateIndex,
                                    std::int32_t position) {
  BytePacket packet;
  packet.Write(9);
  packet.Write(120);
  packet.Write(owner);
  packet.Write(templateIndex);
  packet.Write(position);
  return packet.bytes;
}

// x tells one update from another. The type can be chosen because the hub takes updates under 9 as
// well as 4.
std::vector<std::uint8_t> Update(const std::string& id, float x, std::int32_t type = 4) {
  BytePacket packet;
  packet.Write(type);
  packet.Write(122);
  packet.Write(id);
  packet.Write(engine::Vector3{x, 2.0F, 3.0F});
  packet.Write(engine::Vector3{0.0F, 90.0F, 0.0F});
  return packet.bytes;
}

// The payload is the id alone, so the hub has to judge ownership by the client the message came
// from.
std::vector<std::uint8_t> Remove(const std::string& id) {
  BytePacket packet;
  packet.Write(9);
  packet.Write(121);
  packet.Write(id);
  return packet.bytes;
}

// Members are destroyed in reverse order, so the client goes before the peer it was connected
// with.
struct TestClient {
  FakePeer peer;
  std::unique_ptr<RoomHub::Client> client;
};

class RoomHubTest : public ::testing::Test {
 protected:
  // The TestClient is stored before it connects, because the hub is given a reference to its peer,
  // which must already be in its final place.
  TestClient& Connect() {
    clients.push_back(std::make_unique<TestClient>());
    TestClient& c = *clients.back();
    c.client = hub.Connect(c.peer);
    return c;
  }
  // Afterwards sent holds the greeting at 0, the join reply at 1, and then a 120 message for each
  // object already in the room.
  TestClient& Joined() {
    TestClient& c = Connect();
    hub.Receive(*c.client, Bytes({9, 102}));
    return c;
  }
  // Registers an object and returns the id the echo carries.
  std::string Register(TestClient& c, std::int32_t templateIndex = 2, std::int32_t position = 0) {
    // Drops the client's earlier messages, so the echo is the sole entry and callers can find it
    // at sent[0].
    c.peer.sent.clear();
    hub.Receive(*c.client, AddObject(c.client->id(), templateIndex, position));
    EXPECT_EQ(c.peer.sent.size(), 1U);
    // EXPECT_EQ does not end the function, and back() on an empty vector is undefined. The caller
    // gets an empty id instead.
    if (c.peer.sent.empty()) return "";
    Decoded echo = Decode(c.peer.sent.back());
    // Owner, template index and position are read past to reach the id behind them.
    echo.packet.ReadString();
    echo.packet.ReadInt();
    echo.packet.ReadInt();
    return echo.packet.ReadString();
  }

  // Declared before clients, so it is destroyed after them and outlives the connections made from
  // it.
  RoomHub hub{RoomHub::Settings{}};
  // Held by pointer, so the references returned by Connect and those given to the hub stay valid
  // when the vector grows.
  std::vector<std::unique_ptr<TestClient>> clients;
};

TEST_F(RoomHubTest, AConnectionIsGivenAFreshIdAtOnce) {
  TestClient& a = Connect();
  TestClient& b = Connect();
  ASSERT_EQ(a.peer.sent.size(), 1U);
  Decoded hello = Decode(a.peer.sent[0]);
  EXPECT_EQ(hello.type, 9);
  EXPECT_EQ(hello.code, 94);
  EXPECT_EQ(hello.packet.ReadString(), a.client->id());
  // The read position is at the end: nothing follows the id.
  EXPECT_EQ(hello.packet.position, static_cast<std::int32_t>(a.peer.sent[0].size()));
  EXPECT_FALSE(a.client->id().empty());
  EXPECT_NE(a.client->id(), b.client->id());

  // A restarted server never hands out an id of its earlier run, which clients may still hold.
  RoomHub restarted{RoomHub::Settings{}};
  FakePeer again;
  EXPECT_NE(restarted.Connect(again)->id(), a.client->id());
}

TEST_F(RoomHubTest, JoinsFillARoomToItsCapacityBeforeOpeningTheNext) {
  // 17 joins at a capacity of 8 make rooms of 8, 8 and 1.
  for (int i = 0; i < 17; ++i)
    Joined();
  const std::vector<server::RoomInfo> rooms = hub.Rooms();
  ASSERT_EQ(rooms.size(), 3U);
  EXPECT_EQ(rooms[0].count, 8);
  EXPECT_EQ(rooms[1].count, 8);
  EXPECT_EQ(rooms[2].count, 1);
  EXPECT_EQ(rooms[0].capacity, 8);
  EXPECT_NE(rooms[0].name, rooms[1].name);

  // Index 8 is the ninth joiner, the first one in the second room. Its message 0 is the greeting,
  // so the join reply is at 1.
  Decoded reply = Decode(clients[8]->peer.sent.at(1));
  EXPECT_EQ(reply.type, 9);
  EXPECT_EQ(reply.code, 102);
  EXPECT_EQ(reply.packet.ReadString(), rooms[1].name);

  // A place freed in the first room is the next joiner's.
  hub.Disconnect(*clients[3]->client);
  TestClient& late = Joined();
  Decoded lateReply = Decode(late.peer.sent.at(1));
  EXPECT_EQ(lateReply.packet.ReadString(), rooms[0].name);
  // 8 - 1 + 1: the place was filled again, and the room kept its spot at the front of the list.
  EXPECT_EQ(hub.Rooms()[0].count, 8);
}

TEST_F(RoomHubTest, ASecondJoinKeepsTheClientInItsRoom) {
  TestClient& a = Joined();
  hub.Receive(*a.client, Bytes({9, 102}));
  // The greeting and two join replies: a repeated join is answered with the same room, and the
  // client is not counted twice.
  ASSERT_EQ(a.peer.sent.size(), 3U);
  EXPECT_EQ(Decode(a.peer.sent[2]).packet.ReadString(), hub.Rooms()[0].name);
  EXPECT_EQ(hub.Rooms()[0].count, 1);
}

std::vector<std::uint8_t> JoinNamed(const std::string& name) {
  BytePacket packet;
  packet.Write(9);
  packet.Write(110);
  packet.Write(name);
  return packet.bytes;
}

// A join by name lands in that room while it has a place, answered as the random join is (and
// told of the objects there); a full or unknown room is refused with the code and the name,
// and the client stays outside any room.
TEST_F(RoomHubTest, AJoinByNameLandsInThatRoomOrIsRefused) {
  for (int i = 0; i < 9; ++i)
    Joined();  // the first room full, one in the second
  const std::vector<server::RoomInfo> rooms = hub.Rooms();
  ASSERT_EQ(rooms.size(), 2U);
  const std::string id = Register(*clients[8], 4, 0);

  struct Case {
    std::string name;
    bool lands;
  };
  const Case cases[] = {{rooms[1].name, true}, {rooms[0].name, false}, {"Sala 99", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestClient& joiner = Connect();
    hub.Receive(*joiner.client, JoinNamed(c.name));
    ASSERT_GE(joiner.peer.sent.size(), 2U);
    Decoded reply = Decode(joiner.peer.sent[1]);
    EXPECT_EQ(reply.type, 9);
    EXPECT_EQ(reply.code, c.lands ? 102 : 110);
    EXPECT_EQ(reply.packet.ReadString(), c.name);
    EXPECT_EQ(joiner.client->inRoom(), c.lands);
    if (c.lands) {
      ASSERT_EQ(joiner.peer.sent.size(), 3U);
      Decoded there = Decode(joiner.peer.sent[2]);
      EXPECT_EQ(there.code, 120);
      there.packet.ReadString();
      there.packet.ReadInt();
      there.packet.ReadInt();
      EXPECT_EQ(there.packet.ReadString(), id);
    } else {
      EXPECT_EQ(joiner.peer.sent.size(), 2U);
      // Refused, it may still ask again: the random join seats it (the second room's object
      // follows the reply).
      hub.Receive(*joiner.client, Bytes({9, 102}));
      ASSERT_EQ(joiner.peer.sent.size(), 4U);
      EXPECT_EQ(Decode(joiner.peer.sent[2]).code, 102);
      EXPECT_TRUE(joiner.client->inRoom());
    }
  }
  const std::vector<server::RoomInfo> after = hub.Rooms();
  ASSERT_EQ(after.size(), 2U);
  EXPECT_EQ(after[0].count, 8);
  EXPECT_EQ(after[1].count, 4);  // the one named, then two refused that joined at random

  // In a room already, a join by name keeps the client there and says where.
  TestClient& inRoom = *clients[0];
  hub.Receive(*inRoom.client, JoinNamed(rooms[1].name));
  Decoded stays = Decode(inRoom.peer.sent.back());
  EXPECT_EQ(stays.code, 102);
  EXPECT_EQ(stays.packet.ReadString(), rooms[0].name);
  EXPECT_EQ(hub.Rooms()[0].count, 8);
}

TEST_F(RoomHubTest, AnObjectIsAnnouncedToTheWholeRoomWithItsOwnersPosition) {
  TestClient& a = Joined();
  TestClient& b = Joined();
  b.peer.sent.clear();
  const std::string id = Register(a, 5, 3);
  ASSERT_FALSE(id.empty());
  ASSERT_EQ(b.peer.sent.size(), 1U);
  // Owner and roommate get identical bytes, so the owner learns its object's id from the same
  // message as the others.
  EXPECT_EQ(b.peer.sent[0], a.peer.sent[0]);
  Decoded add = Decode(b.peer.sent[0]);
  EXPECT_EQ(add.type, 9);
  EXPECT_EQ(add.code, 120);
  EXPECT_EQ(add.packet.ReadString(), a.client->id());
  EXPECT_EQ(add.packet.ReadInt(), 5);
  EXPECT_EQ(add.packet.ReadInt(), 3);
  EXPECT_EQ(add.packet.ReadString(), id);

  // Every object gets its own id, and a newcomer is told of the objects already there.
  const std::string second = Register(a, 6, 4);
  EXPECT_NE(second, id);
  TestClient& c = Joined();
  ASSERT_EQ(c.peer.sent.size(), 4U);  // ON_CONNECTED, the join reply, two objects
  // Index 2 holds the object registered first, so a newcomer hears of objects in the order they
  // were made.
  Decoded first = Decode(c.peer.sent[2]);
  EXPECT_EQ(first.code, 120);
  EXPECT_EQ(first.packet.ReadString(), a.client->id());
  EXPECT_EQ(first.packet.ReadInt(), 5);
  EXPECT_EQ(first.packet.ReadInt(), 3);
  EXPECT_EQ(first.packet.ReadString(), id);
}

// The connection replaces a waiting state by a newer one of the same object only: each object
// has its own key, the same for all its updates, and never one of another object.
TEST_F(RoomHubTest, EachObjectsStatesComeUnderAKeyOfItsOwn) {
  TestClient& a = Joined();
  TestClient& b = Joined();
  const std::string first = Register(a);
  const std::string second = Register(a);
  const std::string theirs = Register(b);
  b.peer.stateKeys.clear();
  a.peer.stateKeys.clear();
  for (const std::string& id : {first, second, first, second})
    hub.Receive(*a.client, Update(id, 1.0F));
  hub.Receive(*b.client, Update(theirs, 1.0F));
  ASSERT_EQ(b.peer.stateKeys.size(), 4U);
  ASSERT_EQ(a.peer.stateKeys.size(), 1U);
  EXPECT_EQ(b.peer.stateKeys[0], b.peer.stateKeys[2]);
  EXPECT_EQ(b.peer.stateKeys[1], b.peer.stateKeys[3]);
  EXPECT_NE(b.peer.stateKeys[0], b.peer.stateKeys[1]);
  EXPECT_NE(a.peer.stateKeys[0], b.peer.stateKeys[0]);
  EXPECT_NE(a.peer.stateKeys[0], b.peer.stateKeys[1]);
  for (const std::uint64_t key : {a.peer.stateKeys[0], b.peer.stateKeys[0]})
    EXPECT_NE(key, 0U);  // 0 marks messages that are not a state
}

TEST_F(RoomHubTest, UpdatesGoToTheOthersOfTheRoomAsMessages) {
  TestClient& a = Joined();
  TestClient& b = Joined();
  TestClient& c = Joined();
  // Three clients are in already, so five of these seven fill the room of 8 and two open the next
  // one, where d follows them.
  for (int i = 0; i < 7; ++i)
    Joined();  // fills the first room, so d is in another
  TestClient& d = Joined();
  const std::string id = Register(a);
  for (TestClient* peer : {&a, &b, &c, &d})
    peer->peer.sent.clear();

  // Sent under type 9, to show that the hub rewrites the type when it relays.
  const std::vector<std::uint8_t> update = Update(id, 7.5F, 9);
  hub.Receive(*a.client, update);
  EXPECT_TRUE(a.peer.sent.empty());
  EXPECT_TRUE(d.peer.sent.empty());
  ASSERT_EQ(b.peer.sent.size(), 1U);
  ASSERT_EQ(c.peer.sent.size(), 1U);
  // With the low byte first, changing byte 0 turns the type from 9 to 4. The rest must arrive
  // unchanged.
  std::vector<std::uint8_t> expected = update;
  expected[0] = 4;  // always relayed as MESSAGE
  EXPECT_EQ(b.peer.sent[0], expected);
  EXPECT_EQ(hub.drops().Received(), 0U);
}

TEST_F(RoomHubTest, OnlyTheOwnerMayUpdateOrRemoveAnObject) {
  TestClient& a = Joined();
  TestClient& b = Joined();
  const std::string id = Register(a);
  b.peer.sent.clear();
  a.peer.sent.clear();

  // b shares the room with a, so it is ownership that refuses these. An unknown id is counted the
  // same way, which makes three.
  hub.Receive(*b.client, Update(id, 1.0F));
  hub.Receive(*b.client, Remove(id));
  hub.Receive(*b.client, Update("no-such-object", 1.0F));
  EXPECT_TRUE(a.peer.sent.empty());
  EXPECT_EQ(hub.drops().notOwner, 3U);

  // Claiming another client as owner registers nothing.
  hub.Receive(*b.client, AddObject(a.client->id(), 0, 0));
  EXPECT_TRUE(a.peer.sent.empty());
  EXPECT_TRUE(b.peer.sent.empty());
  EXPECT_EQ(hub.drops().foreignOwner, 1U);

  // A removal goes to the whole room, its sender included, unlike an update, which skips the
  // sender.
  hub.Receive(*a.client, Remove(id));
  ASSERT_EQ(a.peer.sent.size(), 1U);
  ASSERT_EQ(b.peer.sent.size(), 1U);
  Decoded removed = Decode(b.peer.sent[0]);
  EXPECT_EQ(removed.type, 9);
  EXPECT_EQ(removed.code, 121);
  EXPECT_EQ(removed.packet.ReadString(), id);
  // Gone: a later update of it is refused.
  hub.Receive(*a.client, Update(id, 1.0F));
  // Still the removal from above, with no update after it.
  EXPECT_EQ(b.peer.sent.size(), 1U);
  EXPECT_EQ(hub.drops().notOwner, 4U);
}

TEST_F(RoomHubTest, ObjectMessagesBeforeAJoinAreRefused) {
  TestClient& a = Connect();
  hub.Receive(*a.client, AddObject(a.client->id(), 0, 0));
  hub.Receive(*a.client, Update("x", 1.0F));
  hub.Receive(*a.client, Remove("x"));
  // The room check comes before the ownership check: the unknown id "x" would otherwise count as
  // notOwner.
  EXPECT_EQ(hub.drops().notInRoom, 3U);
  EXPECT_EQ(a.peer.sent.size(), 1U);  // ON_CONNECTED only
}

TEST_F(RoomHubTest, ALeavingClientsObjectsAreRemovedForTheOthers) {
  TestClient& a = Joined();
  TestClient& b = Joined();
  const std::string first = Register(a, 0, 0);
  const std::string second = Register(a, 0, 1);
  b.peer.sent.clear();
  hub.Disconnect(*a.client);
  ASSERT_EQ(b.peer.sent.size(), 2U);
  std::vector<std::string> removed;
  for (const auto& bytes : b.peer.sent) {
    Decoded d = Decode(bytes);
    EXPECT_EQ(d.type, 9);
    EXPECT_EQ(d.code, 121);
    removed.push_back(d.packet.ReadString());
  }
  // Comparing the vectors also fixes the order: removals follow the order of registration.
  EXPECT_EQ(removed, (std::vector<std::string>{first, second}));
  EXPECT_EQ(hub.Rooms().at(0).count, 1);
  EXPECT_EQ(hub.connectedClients(), 1);

  // Nothing reaches a client that has gone, and an empty room leaves the list.
  a.peer.sent.clear();
  // The Client object still exists here, as the fixture owns it. Its ping must get no pong, and
  // the second Disconnect must not lower the client count again, which the 0 at the end confirms.
  hub.Receive(*a.client, Bytes({2}));
  hub.Disconnect(*a.client);
  EXPECT_TRUE(a.peer.sent.empty());
  hub.Disconnect(*b.client);
  EXPECT_TRUE(hub.Rooms().empty());
  EXPECT_EQ(hub.connectedClients(), 0);
}

TEST_F(RoomHubTest, PingsAreAnsweredWithABinaryPong) {
  // Connected but not joined: a ping needs no room.
  TestClient& a = Connect();
  a.peer.sent.clear();
  hub.Receive(*a.client, Bytes({2}));
  ASSERT_EQ(a.peer.sent.size(), 1U);
  EXPECT_EQ(a.peer.sent[0], Bytes({3}));
}

TEST_F(RoomHubTest, MalformedMessagesAreDroppedAndCounted) {
  TestClient& a = Joined();
  TestClient& b = Joined();
  const std::string id = Register(a);
  a.peer.sent.clear();
  b.peer.sent.clear();

  // -5 stands where the length of the owner string is read.
  BytePacket negativeLength;
  for (const std::int32_t v : {9, 120, -5})
    negativeLength.Write(v);
  // A length far beyond the bytes left. Added to the read position of 12 it would also overflow a
  // signed 32-bit int.
  BytePacket hugeLength;
  for (const std::int32_t v : {4, 122, 0x7FFFFFFF})
    hugeLength.Write(v);
  // The length of 2 is right, but C0 80 is an overlong form, which UTF-8 forbids.
  std::vector<std::uint8_t> badUtf8 = Bytes({9, 120, 2});
  badUtf8.push_back(0xC0);
  badUtf8.push_back(0x80);
  // Cuts the last int in half: the owner and the template index can still be read, the position
  // cannot.
  std::vector<std::uint8_t> shortAdd = AddObject(a.client->id(), 1, 0);
  shortAdd.resize(shortAdd.size() - 2);
  const std::vector<std::vector<std::uint8_t>> malformed = {
      {},                    // nothing at all
      {9, 0, 0},             // shorter than the engine type
      Bytes({7}),            // no such engine type
      Bytes({-1, 102}),      // nor this one
      Bytes({9}),            // a handler message without its code
      {9, 0, 0, 0, 102, 0},  // a code cut short
      negativeLength.bytes,
      hugeLength.bytes,
      badUtf8,
      shortAdd,
  };
  for (const auto& message : malformed)
    hub.Receive(*a.client, message);
  EXPECT_EQ(hub.drops().malformed, malformed.size());

  hub.Receive(*a.client, Bytes({9, 100}));   // reserved, no handler
  hub.Receive(*a.client, Bytes({4, 5, 1}));  // the client's keep-alive: asks nothing
  // The keep-alive above adds to no counter, so the 1 is from {9, 100}.
  EXPECT_EQ(hub.drops().unknownCode, 1U);

  // Begins as a valid update by the owner and is padded with zeros to one byte over the limit, so
  // the size must be what stops it.
  std::vector<std::uint8_t> oversize = Update(id, 1.0F);
  oversize.resize(RoomHub::kMaxMessageBytes + 1);
  hub.Receive(*a.client, oversize);
  EXPECT_EQ(hub.drops().oversize, 1U);
  EXPECT_TRUE(b.peer.sent.empty());
  // 10 malformed messages, one unknown code and one oversize make 12.
  EXPECT_EQ(hub.drops().Received(), malformed.size() + 2);

  // And the client is served as before.
  hub.Receive(*a.client, Update(id, 1.0F));
  EXPECT_EQ(b.peer.sent.size(), 1U);
}

TEST_F(RoomHubTest, ClientsRegisterABoundedNumberOfObjects) {
  RoomHub small{RoomHub::Settings{8, 2}};
  FakePeer peer;
  std::unique_ptr<RoomHub::Client> client = small.Connect(peer);
  small.Receive(*client, Bytes({9, 102}));
  // Three adds against a limit of two objects: the third is counted and gets no echo.
  for (int i = 0; i < 3; ++i)
    small.Receive(*client, AddObject(client->id(), 0, i));
  EXPECT_EQ(small.drops().objectLimit, 1U);
  EXPECT_EQ(peer.sent.size(), 4U);  // ON_CONNECTED, the join, two echoes
}

// A stream of random bytes, and of real messages cut at every length and with bytes flipped,
// from a client in a room with others: nothing crashes or leaks into the room, and the state
// stays what the valid messages made it.
TEST_F(RoomHubTest, SurvivesAStreamOfRandomAndTruncatedMessages) {
  TestClient& attacker = Joined();
  TestClient& victim = Joined();
  const std::string victimObject = Register(victim);
  const std::string own = Register(attacker);
  // A fixed seed gives the same sequence on each run, so a failure can be repeated.
  std::mt19937 random(20261224);
  std::vector<std::vector<std::uint8_t>> seeds = {
      Bytes({9, 102}),      AddObject(attacker.client->id(), 1, 1),
      Update(own, 1.0F),    Update(victimObject, 1.0F),
      Remove(victimObject), AddObject(victim.client->id(), 1, 1),
      Bytes({2}),
  };
  for (int round = 0; round < 20000; ++round) {
    std::vector<std::uint8_t> message;
    // 0 is random bytes, 1 a real message cut short, 2 a real message with one bit flipped.
    const int kind = round % 3;
    if (kind == 0) {
      message.resize(random() % 64);
      for (std::uint8_t& byte : message)
        byte = static_cast<std::uint8_t>(random());
      // Often a plausible header, so the handlers see the junk rather than the type check.
      if (message.size() >= 8 && random() % 2 == 0) {
        message[0] = (random() % 2 == 0) ? 4 : 9;
        message[1] = message[2] = message[3] = 0;
        // Gives 120, 121 or 122: add, remove or update.
        message[4] = static_cast<std::uint8_t>(120 + (random() % 3));
        message[5] = message[6] = message[7] = 0;
      }
    } else {
      message = seeds[random() % seeds.size()];
      if (kind == 1) {
        // The + 1 lets the full length come up too, so some messages go through whole and do
        // register objects.
        message.resize(random() % (message.size() + 1));
      } else if (!message.empty()) {
        message[random() % message.size()] ^= static_cast<std::uint8_t>(1U << (random() % 8));
      }
    }
    hub.Receive(*attacker.client, message);
  }
  // The victim's object was never touched by anyone else.
  victim.peer.sent.clear();
  attacker.peer.sent.clear();
  hub.Receive(*victim.client, Update(victimObject, 9.0F));
  ASSERT_EQ(attacker.peer.sent.size(), 1U);
  Decoded relayed = Decode(attacker.peer.sent[0]);
  EXPECT_EQ(relayed.packet.ReadString(), victimObject);
  // Lower bounds, not exact counts: they show that the stream got as far as these checks.
  EXPECT_GT(hub.drops().malformed, 1000U);
  EXPECT_GT(hub.drops().notOwner, 100U);
  EXPECT_GT(hub.drops().foreignOwner, 100U);
  EXPECT_EQ(hub.Rooms().size(), 1U);
  EXPECT_EQ(hub.Rooms()[0].count, 2);

  // Leaving removes exactly the attacker's own objects, however many it made.
  victim.peer.sent.clear();
  hub.Disconnect(*attacker.client);
  for (const auto& bytes : victim.peer.sent) {
    Decoded d = Decode(bytes);
    EXPECT_EQ(d.code, 121);
    EXPECT_NE(d.packet.ReadString(), victimObject);
  }
  EXPECT_GE(victim.peer.sent.size(), 1U);
  // How many adds got through depends on the stream, but the limit per client caps them.
  EXPECT_LE(victim.peer.sent.size(), static_cast<std::size_t>(hub.settings().maxObjectsPerClient));
}

}  // namespace
