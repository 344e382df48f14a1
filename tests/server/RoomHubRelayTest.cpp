/*
 * Tests how RoomHub works with other server processes, without any network: FakeRelay plays the
 * shared seat directory and records what the hub publishes, while FakePeer records what a client
 * is sent. Client messages enter through Receive, and those of other processes through ApplyRemote
 * and ApplyState. The tests then compare the recorded bytes on both sides. Switching isUp off and
 * on plays the loss and return of the directory.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "game/net/BytePacket.h"
#include "server/RoomHub.h"
#include "server/RoomRelay.h"

namespace {

using game::BytePacket;
using server::Message;
using server::RelayKind;
using server::RoomHub;
using server::RoomInfo;
using Bytes = std::vector<std::uint8_t>;

class FakePeer : public server::RoomPeer {
 public:
  void Deliver(const Message& message) override { sent.push_back(*message); }
  std::vector<Bytes> sent;
};

// The other processes as the hub sees them: a directory that seats wherever the test says, and
// a record of what the hub publishes.
class FakeRelay : public server::RoomRelay {
 public:
  struct Published {
    std::string room;
    RelayKind kind;
    Bytes message;
  };

  bool up() const override { return isUp; }
  // The caller holds the seats for as long as it keeps the returned lock. The mutex is not
  // recursive, so a second call on the same thread must wait until the first lock is released.
  std::unique_lock<std::mutex> LockSeats() override { return std::unique_lock(mutex); }
  std::optional<std::string> TakeSeat(int) override {
    if (!isUp) return std::nullopt;
    ++seats[seatIn];
    return seatIn;
  }
  // Three answers: nullopt when the directory cannot be asked, false when it has no such room to
  // give, true when the seat is taken.
  std::optional<bool> TakeNamedSeat(const std::string& room) override {
    if (!isUp) return std::nullopt;
    if (room != seatIn) return false;
    ++seats[room];
    return true;
  }
  // Overwrites the count, unlike the two calls above, which add one to it.
  void SetSeats(const std::string& room, int count, int) override { seats[room] = count; }
  void Publish(const std::string& room, RelayKind kind, const Message& message) override {
    published.push_back(Published{room, kind, *message});
  }
  std::optional<std::vector<RoomInfo>> Rooms() override {
    if (!isUp) return std::nullopt;
    // The count of 5 matches no room the tests fill, so seeing it in a list proves the list came
    // from the directory.
    return std::vector<RoomInfo>{{"Sala 1", 8, 5}};
  }

  bool isUp = true;
  std::string seatIn = "Sala 1";
  std::map<std::string, int> seats;
  std::vector<Published> published;
  std::mutex mutex;
};

// Strings are written before integers whatever the code, so it suits layouts in that order, such
// as a client's 120 request: owner, then template and position. That request carries no id, since
// the hub assigns it.
Bytes Message9(std::int32_t code, std::initializer_list<std::string> strings,
               std::initializer_list<std::int32_t> ints = {}) {
  BytePacket packet;
  packet.Write(9);
  packet.Write(code);
  for (const std::string& text : strings)
    packet.Write(text);
  for (const std::int32_t value : ints)
    packet.Write(value);
  return packet.bytes;
}

// A `9 120` as another process sends it: owner, template, position, id.
Bytes Announcement(const std::string& owner, std::int32_t templateIndex, const std::string& id) {
  BytePacket packet;
  packet.Write(9);
  packet.Write(120);
  packet.Write(owner);
  packet.Write(templateIndex);
  packet.Write(0);
  packet.Write(id);
  return packet.bytes;
}

Bytes Update(const std::string& id, float x) {
  BytePacket packet;
  packet.Write(4);
  packet.Write(122);
  packet.Write(id);
  packet.Write(engine::Vector3{x, 2.0F, 3.0F});
  packet.Write(engine::Vector3{0.0F, 90.0F, 0.0F});
  return packet.bytes;
}

Message Shared(const Bytes& bytes) {
  return std::make_shared<const Bytes>(bytes);
}

struct Member {
  FakePeer peer;
  std::unique_ptr<RoomHub::Client> client;
};

class RoomHubRelayTest : public ::testing::Test {
 protected:
  RoomHubRelayTest() { hub.AttachRelay(relay); }
  // Disconnecting one member can still deliver messages to the rest, so this happens while all
  // peers are alive. A client the test has already disconnected is passed again here.
  ~RoomHubRelayTest() override {
    for (auto& member : members)
      hub.Disconnect(*member->client);
  }

  Member& Joined() {
    // Members are held by pointer so that their addresses stay put when the vector grows: the hub
    // is given a reference to the peer, and the tests keep references to earlier members.
    members.push_back(std::make_unique<Member>());
    Member& member = *members.back();
    member.client = hub.Connect(member.peer);
    hub.Receive(*member.client, Message9(102, {}));
    return member;
  }
  std::string Register(Member& member, std::int32_t templateIndex) {
    hub.Receive(*member.client, Message9(120, {member.client->id()}, {templateIndex, 0}));
    // The echo must be the newest message. Its id comes last: skip type and code (8 bytes), the
    // owner string, then template and position (8 bytes).
    BytePacket echo(member.peer.sent.back(), false);
    echo.Jump(8);
    (void)echo.ReadString();
    echo.Jump(8);
    return echo.ReadString();
  }
  // Message 0 is the greeting with the client's id and message 1 the join reply, so this must be
  // called before the test clears sent.
  static std::string RoomOf(const Member& member) {
    BytePacket reply(member.peer.sent.at(1), false);
    reply.Jump(8);
    return reply.ReadString();
  }

  // Declared before hub, so it is destroyed after the hub that was attached to it.
  FakeRelay relay;
  RoomHub hub{RoomHub::Settings{}};
  std::vector<std::unique_ptr<Member>> members;
};

TEST_F(RoomHubRelayTest, OwnTrafficOfASharedRoomGoesToTheOthersAndTheirsToOurMembers) {
  Member& a = Joined();
  EXPECT_EQ(RoomOf(a), "Sala 1");
  EXPECT_EQ(relay.seats["Sala 1"], 1);
  const std::string own = Register(a, 3);
  hub.Receive(*a.client, Update(own, 1.5F));
  // Two entries, the add and the update: joining by itself publishes nothing.
  ASSERT_EQ(relay.published.size(), 2U);
  EXPECT_EQ(relay.published[0].kind, RelayKind::kAdd);
  EXPECT_EQ(relay.published[0].message, a.peer.sent.back());
  EXPECT_EQ(relay.published[1].kind, RelayKind::kUpdate);
  EXPECT_EQ(relay.published[1].message, Update(own, 1.5F));

  const Bytes theirs = Announcement("other-c1", 5, "other-o1");
  hub.ApplyRemote("other", "Sala 1", RelayKind::kAdd, theirs);
  hub.ApplyRemote("other", "Sala 1", RelayKind::kAdd, theirs);  // a repeat adds nothing
  hub.ApplyRemote("other", "Sala 1", RelayKind::kUpdate, Update("other-o1", 7.0F));
  // A third process cannot move the other's object, nor ours.
  hub.ApplyRemote("third", "Sala 1", RelayKind::kUpdate, Update("other-o1", 9.0F));
  hub.ApplyRemote("third", "Sala 1", RelayKind::kUpdate, Update(own, 9.0F));
  hub.ApplyRemote("other", "Sala 2", RelayKind::kUpdate, Update("other-o1", 9.0F));
  ASSERT_GE(a.peer.sent.size(), 2U);
  // Had one of the three refused updates got through, it would stand last and push the
  // announcement out of these two.
  const std::vector<Bytes> tail(a.peer.sent.end() - 2, a.peer.sent.end());
  EXPECT_EQ(tail, (std::vector<Bytes>{theirs, Update("other-o1", 7.0F)}));

  Member& late = Joined();
  // Skips the greeting and the join reply, which leaves one announcement per object in the room.
  const std::vector<Bytes> told(late.peer.sent.begin() + 2, late.peer.sent.end());
  ASSERT_EQ(told.size(), 2U);
  EXPECT_EQ(told[1], theirs) << "a latecomer sees the other process's object";

  hub.ApplyRemote("other", "Sala 1", RelayKind::kRemove, Message9(121, {"other-o1"}));
  EXPECT_EQ(late.peer.sent.back(), Message9(121, {"other-o1"}));
  hub.Disconnect(*a.client);
  EXPECT_EQ(relay.published.back().kind, RelayKind::kRemove);
  EXPECT_EQ(relay.published.back().message, Message9(121, {own}));
  // Two joins took the count to 2, and the departure brought it back to 1.
  EXPECT_EQ(relay.seats["Sala 1"], 1);
}

TEST_F(RoomHubRelayTest, AProcessStateReplacesWhatWeHeldOfIt) {
  Member& a = Joined();
  hub.ApplyRemote("other", "Sala 1", RelayKind::kAdd, Announcement("other-c1", 1, "other-o1"));
  hub.ApplyRemote("other", "Sala 1", RelayKind::kAdd, Announcement("other-c2", 1, "other-o2"));
  // A room none of ours is in is kept for our next joiner.
  hub.ApplyRemote("other", "Sala 9", RelayKind::kAdd, Announcement("other-c3", 1, "other-o3"));
  EXPECT_EQ(hub.RemoteProcesses(), std::vector<std::string>{"other"});
  // Cleared so that what follows is purely the effect of the state.
  a.peer.sent.clear();

  // While we did not listen, o1 went and o4 came.
  hub.ApplyState("other", {{"Sala 1", Shared(Announcement("other-c2", 1, "other-o2"))},
                           {"Sala 1", Shared(Announcement("other-c4", 2, "other-o4"))},
                           {"Sala 9", Shared(Announcement("other-c3", 1, "other-o3"))}});
  // The state is applied as a difference: o1 is missing from it and is removed, o2 was known and
  // causes no message, o4 is new and is announced. The entry for Sala 9 reaches nobody here, as
  // the member sits in Sala 1.
  EXPECT_EQ(a.peer.sent, (std::vector<Bytes>{Message9(121, {"other-o1"}),
                                             Announcement("other-c4", 2, "other-o4")}));
  a.peer.sent.clear();
  hub.ApplyState("other", {});  // it died
  // An empty state removes whatever was still held, here o2 and o4, and drops the process from the
  // list.
  ASSERT_EQ(a.peer.sent.size(), 2U);
  EXPECT_TRUE(hub.RemoteProcesses().empty());
  relay.seatIn = "Sala 9";
  Member& late = Joined();
  EXPECT_EQ(late.peer.sent.size(), 2U) << "nothing of the dead process is left for a latecomer";
}

TEST_F(RoomHubRelayTest, WithoutTheDirectoryJoinersGetRoomsOfThisProcessAlone) {
  Member& shared = Joined();
  relay.isUp = false;
  Member& alone = Joined();
  const std::string room = RoomOf(alone);
  EXPECT_NE(room, RoomOf(shared)) << "the shared room's free seats may be the others' by now";
  // The name carries the process id, which keeps it apart from the rooms the directory hands out.
  EXPECT_EQ(room, "Sala " + hub.processId() + "-1");
  EXPECT_EQ(hub.Rooms(), (std::vector<RoomInfo>{{"Sala 1", 8, 1}, {room, 8, 1}}));
  Register(alone, 0);
  EXPECT_TRUE(relay.published.empty()) << "a room of its own is nobody else's business";

  relay.isUp = true;
  EXPECT_EQ(hub.ShareRooms(), (std::vector<RoomInfo>{{"Sala 1", 8, 1}, {room, 8, 1}}));
  // The object was registered while the directory was down and was not published then, yet it is
  // listed here under its room. The other member registered none, hence the count of 1.
  ASSERT_EQ(hub.OwnObjects().size(), 1U);
  EXPECT_EQ(hub.OwnObjects()[0].room, room);
  EXPECT_EQ(hub.Rooms(), (std::vector<RoomInfo>{{"Sala 1", 8, 5}})) << "the list is Redis's";
}

}  // namespace
