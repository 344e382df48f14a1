/*
 * Seats clients in rooms, keeps each room's objects and passes object messages to the members, and
 * through the relay to other processes. Receive decodes a client's message and hands it to a join
 * or object handler; ApplyRemote and ApplyState feed in what other processes report. Locks are
 * taken in one order: the relay's seat lock, then directoryMutex_ for the room lists and counts,
 * then one room's mutex. Calls for one client must not overlap, as its room_, objects_ and
 * scratch_ are used without a lock of their own.
 */
#include "server/RoomHub.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <random>
#include <unordered_set>

#include <fmt/format.h>

#include "game/net/EnginePacketType.h"
#include "server/RoomRelay.h"

namespace server {

using game::BytePacket;
using game::BytePacketError;
using game::EnginePacketType;

// The count sits under the directory lock, apart from `members`, so a free seat can be found
// without locking each room. Seat and Disconnect change both.
struct RoomHub::Room {
  // A local object has an owner pointer and an empty process; a remote one has a null owner and
  // the name of its process. OwnObjects and the ownership checks rely on that split.
  struct Object {
    Client* owner = nullptr;  // null for a client of another process
    std::string ownerId;
    std::string process;  // the other process that holds the owner; empty for ours
    std::int32_t templateIndex = -1;
    std::int32_t position = 0;  // in the owner's own list, echoed back so it finds its object
    std::uint64_t serial = 0;   // unique for the server's life: the key of its queued states
  };

  std::string name;
  int count = 0;  // this process's members; guarded by the directory lock
  // Seated through the relay's directory, so its messages go to the other processes too.
  std::atomic<bool> shared{false};
  std::mutex mutex;
  std::vector<Client*> members;                     // guarded by mutex
  std::unordered_map<std::string, Object> objects;  // guarded by mutex
  std::vector<std::string> objectOrder;             // guarded by mutex: ids in announcement order
};

namespace {

// The keep-alive a client may send every two seconds: MESSAGE, code 5, 1. It asks nothing.
constexpr std::int32_t kKeepAliveCode = 5;

// Moves the bytes out, so the packet must not be used afterwards. The result is immutable, so one
// buffer can be handed to many peers.
Message Seal(BytePacket& packet) {
  return std::make_shared<const std::vector<std::uint8_t>>(std::move(packet.bytes));
}

// The two 32-bit values make the 8 bytes that ReadAnnouncement and ReadObjectId jump over.
BytePacket Header(EnginePacketType type, RoomCode code) {
  BytePacket packet;
  packet.Write(static_cast<std::int32_t>(type));
  packet.Write(static_cast<std::int32_t>(code));
  return packet;
}

Message StringMessage(RoomCode code, std::string_view text) {
  BytePacket packet = Header(EnginePacketType::ENQUEUED, code);
  packet.Write(text);
  return Seal(packet);
}

// ReadAnnouncement reads these fields back in the same order, so the two must change together.
Message AddObjectMessage(const std::string& owner, std::int32_t templateIndex,
                         std::int32_t position, const std::string& id) {
  BytePacket packet = Header(EnginePacketType::ENQUEUED, RoomCode::kAddObject);
  packet.Write(owner);
  packet.Write(templateIndex);
  packet.Write(position);
  packet.Write(id);
  return Seal(packet);
}

// Sets apart the ids made by different processes. Zero padding keeps eight digits: 255 becomes
// 000000ff.
std::string RandomPrefix() {
  std::random_device device;
  return fmt::format("{:08x}", static_cast<std::uint32_t>(device()));
}

}  // namespace

std::uint64_t DropCounters::Received() const {
  return oversize + malformed + foreignOwner + notOwner + notInRoom + unknownCode + objectLimit +
         rateLimited;
}

std::uint64_t DropCounters::Sent() const {
  return sendQueueFull + superseded + stale;
}

std::string DropCounters::Summary() const {
  return fmt::format(
      "oversize {}, malformed {}, foreign owner {}, not owner {}, not in room {}, unknown code "
      "{}, object limit {}, rate limited {}, send queue full {}, superseded {}, stale {}",
      oversize.load(), malformed.load(), foreignOwner.load(), notOwner.load(), notInRoom.load(),
      unknownCode.load(), objectLimit.load(), rateLimited.load(), sendQueueFull.load(),
      superseded.load(), stale.load());
}

// Doubled braces are fmt's escape for a literal brace. Values match names by position, so a new
// counter goes at the same place in both lists.
std::string DropCounters::Json() const {
  return fmt::format(
      R"({{"oversize":{},"malformed":{},"foreignOwner":{},"notOwner":{},"notInRoom":{},)"
      R"("unknownCode":{},"objectLimit":{},"rateLimited":{},"sendQueueFull":{},"superseded":{},)"
      R"("stale":{}}})",
      oversize.load(), malformed.load(), foreignOwner.load(), notOwner.load(), notInRoom.load(),
      unknownCode.load(), objectLimit.load(), rateLimited.load(), sendQueueFull.load(),
      superseded.load(), stale.load());
}

RoomHub::RoomHub(Settings settings) : settings_(settings), prefix_(RandomPrefix()) {
  // With a capacity of 0 no room would pass the free-seat test, and each local join would open
  // another one.
  settings_.roomCapacity = std::max(1, settings_.roomCapacity);
  // A negative limit would turn into a huge one when AddObject casts it to size_t.
  settings_.maxObjectsPerClient = std::max(1, settings_.maxObjectsPerClient);
}

RoomHub::~RoomHub() = default;

const Message& RoomHub::Pong() {
  static const Message pong = [] {
    BytePacket packet;
    packet.Write(static_cast<std::int32_t>(EnginePacketType::PONG));
    return Seal(packet);
  }();
  return pong;
}

// Object serials draw on the same counter, so client c7 may be followed by object o8 and client
// c9.
std::string RoomHub::FreshId(char kind) {
  return fmt::format("{}-{}{}", prefix_, kind, nextId_.fetch_add(1));
}

// The peer is kept as a pointer and must stay alive until Disconnect clears it. AddObject expects
// the id sent here back as the owner.
std::unique_ptr<RoomHub::Client> RoomHub::Connect(RoomPeer& peer) {
  auto client = std::make_unique<Client>();
  client->id_ = FreshId('c');
  client->peer_ = &peer;
  connected_.fetch_add(1);
  peer.Deliver(StringMessage(RoomCode::kOnConnected, client->id_));
  return client;
}

void RoomHub::Receive(Client& client, std::span<const std::uint8_t> message) {
  if (client.peer_ == nullptr) return;  // already disconnected
  if (message.size() > settings_.maxMessageBytes) {
    drops_.oversize.fetch_add(1);
    return;
  }
  BytePacket& packet = client.scratch_;
  packet.Clear(message);
  try {
    const auto type = static_cast<EnginePacketType>(packet.ReadInt());
    switch (type) {
      case EnginePacketType::PING:
        client.peer_->Deliver(Pong());
        return;
      case EnginePacketType::PONG:
      case EnginePacketType::NOOP:
        return;
      case EnginePacketType::MESSAGE:
      case EnginePacketType::ENQUEUED:
        break;
      default:
        drops_.malformed.fetch_add(1);
        return;
    }
    const std::int32_t code = packet.ReadInt();
    switch (code) {
      case static_cast<std::int32_t>(RoomCode::kJoinRandomRoom):
        Join(client);
        return;
      case static_cast<std::int32_t>(RoomCode::kJoinNamedRoom):
        JoinNamed(client, packet.ReadString());
        return;
      case static_cast<std::int32_t>(RoomCode::kAddObject):
        AddObject(client, packet);
        return;
      case static_cast<std::int32_t>(RoomCode::kUpdateObject):
        UpdateObject(client, message, packet);
        return;
      case static_cast<std::int32_t>(RoomCode::kRemoveObject):
        RemoveObject(client, packet);
        return;
      case kKeepAliveCode:
        return;
      default:
        drops_.unknownCode.fetch_add(1);
        return;
    }
  } catch (const BytePacketError&) {
    // The handlers read all their fields before they take a lock or change anything, so a message
    // cut short leaves the rooms as they were.
    drops_.malformed.fetch_add(1);
  }
}

// Returns true when the client already has a room; the join functions then stop before a seat is
// taken.
bool RoomHub::StaysInItsRoom(Client& client) {
  // The client has no way to leave, so a second request keeps it where it is and tells it so.
  if (!client.room_) return false;
  client.peer_->Deliver(StringMessage(RoomCode::kJoinRandomRoom, client.room_->name));
  return true;
}

void RoomHub::Join(Client& client) {
  if (StaysInItsRoom(client)) return;
  // Declared out here so the lock lasts until the client is seated. Disconnect holds the same lock
  // while it reports the seats left, so a join cannot slip in between its count and its report.
  std::unique_lock<std::mutex> seats;
  if (relay_ != nullptr) {
    seats = relay_->LockSeats();
    if (relay_->up()) {
      if (const std::optional<std::string> name = relay_->TakeSeat(settings_.roomCapacity)) {
        JoinShared(client, *name);
        return;
      }
    }
  }
  // Alone, or the directory is out of reach: rooms of this process only, which no other
  // process can fill behind its back.
  const std::lock_guard directory(directoryMutex_);
  std::shared_ptr<Room> room;
  // The oldest room with a free seat wins: at capacity 4, counts of 4, 3 and 1 lead to the second
  // room. Shared rooms are passed over because their count here leaves out members in other
  // processes.
  for (const std::shared_ptr<Room>& candidate : rooms_) {
    if (!candidate->shared && candidate->count < settings_.roomCapacity) {
      room = candidate;
      break;
    }
  }
  if (!room) {
    // Shared names come from the directory; ours must never meet one of those.
    room = NewRoom(relay_ != nullptr ? fmt::format("Sala {}-{}", prefix_, nextRoom_++)
                                     : fmt::format("Sala {}", nextRoom_++),
                   false);
  }
  Seat(client, room);
}

void RoomHub::JoinNamed(Client& client, const std::string& name) {
  if (StaysInItsRoom(client)) return;
  // A shared room's seats are counted by the directory, over every process.
  std::unique_lock<std::mutex> seats;
  if (relay_ != nullptr) {
    seats = relay_->LockSeats();
    if (relay_->up()) {
      if (const std::optional<bool> taken = relay_->TakeNamedSeat(name); taken && *taken) {
        JoinShared(client, name);
        return;
      }
    }
  }
  {
    // A room of this process alone (made while the directory was out of reach), or no
    // directory at all.
    const std::lock_guard directory(directoryMutex_);
    const std::shared_ptr<Room> room = FindRoom(name);
    // A shared room is refused here even if its count is low, since that count covers this process
    // alone.
    if (room && !room->shared && room->count < settings_.roomCapacity) {
      Seat(client, room);
      return;
    }
  }
  // Full, or gone since the list was read (an empty room leaves it): the client stays outside.
  client.peer_->Deliver(StringMessage(RoomCode::kJoinNamedRoom, name));
}

// Runs with the seat already taken in the directory and the seat lock held by the caller.
void RoomHub::JoinShared(Client& client, const std::string& name) {
  const std::lock_guard directory(directoryMutex_);
  std::shared_ptr<Room> room = FindRoom(name);
  if (!room) room = NewRoom(name, true);
  room->shared = true;
  // What the other processes announced is here too; what is on its way reaches the newcomer
  // as a member.
  Seat(client, room);
}

// Needs directoryMutex_ held, for the count. Joining the members and sending the existing objects
// happen under one hold of the room's mutex, so an object added meanwhile is either in this list
// or delivered afterwards, not missed or sent twice.
void RoomHub::Seat(Client& client, const std::shared_ptr<Room>& room) {
  ++room->count;
  client.room_ = room;
  const std::lock_guard lock(room->mutex);
  room->members.push_back(&client);
  client.peer_->Deliver(StringMessage(RoomCode::kJoinRandomRoom, room->name));
  // A newcomer has to see what is already there.
  for (const std::string& id : room->objectOrder) {
    const Room::Object& object = room->objects.at(id);
    client.peer_->Deliver(
        AddObjectMessage(object.ownerId, object.templateIndex, object.position, id));
  }
}

// Needs directoryMutex_ held. The returned pointer keeps the room alive after that lock is
// released, which ApplyRemote relies on for updates.
std::shared_ptr<RoomHub::Room> RoomHub::FindRoom(std::string_view name) const {
  const auto found = byName_.find(std::string(name));
  return found == byName_.end() ? nullptr : found->second;
}

// Needs directoryMutex_ held and a name not yet in use: with a duplicate, emplace would leave
// byName_ at the old room while rooms_ gained a second one.
std::shared_ptr<RoomHub::Room> RoomHub::NewRoom(std::string name, bool shared) {
  auto room = std::make_shared<Room>();
  room->name = std::move(name);
  room->shared = shared;
  rooms_.push_back(room);
  byName_.emplace(room->name, room);
  return room;
}

// Needs directoryMutex_ held and the room's mutex free, since it locks that itself. `room` must be
// the caller's own pointer, not an element of rooms_, because the erase would change it before its
// name is read.
void RoomHub::ForgetIfEmpty(const std::shared_ptr<Room>& room) {
  if (room->count > 0) return;
  {
    // Another process's objects keep a shared room here for the next joiner of ours.
    const std::lock_guard lock(room->mutex);
    if (!room->objects.empty()) return;
  }
  std::erase(rooms_, room);
  byName_.erase(room->name);
}

// Callers hold the room's mutex, so the relay is given a room's messages in the same order as the
// members here.
void RoomHub::Share(Room& room, RelayKind kind, const Message& message) {
  if (relay_ != nullptr && room.shared) relay_->Publish(room.name, kind, message);
}

void RoomHub::AddObject(Client& client, BytePacket& packet) {
  const std::string owner = packet.ReadString();
  const std::int32_t templateIndex = packet.ReadInt();
  const std::int32_t position = packet.ReadInt();
  if (owner != client.id_) {
    drops_.foreignOwner.fetch_add(1);
    return;
  }
  if (!client.room_) {
    drops_.notInRoom.fetch_add(1);
    return;
  }
  if (client.objects_.size() >= static_cast<std::size_t>(settings_.maxObjectsPerClient)) {
    drops_.objectLimit.fetch_add(1);
    return;
  }
  const std::uint64_t serial = nextId_.fetch_add(1);
  std::string id = fmt::format("{}-o{}", prefix_, serial);
  const Message added = AddObjectMessage(owner, templateIndex, position, id);
  Room& room = *client.room_;
  const std::lock_guard lock(room.mutex);
  room.objects.emplace(id, Room::Object{&client, owner, {}, templateIndex, position, serial});
  room.objectOrder.push_back(id);
  client.objects_.push_back(std::move(id));
  // The sender is included: it learns the new id here and finds its object by the position it
  // sent.
  for (Client* member : room.members)
    member->peer_->Deliver(added);
  Share(room, RelayKind::kAdd, added);
}

void RoomHub::UpdateObject(Client& client, std::span<const std::uint8_t> message,
                           BytePacket& packet) {
  const std::string id = packet.ReadString();
  if (!client.room_) {
    drops_.notInRoom.fetch_add(1);
    return;
  }
  // The state after the id is the object kind's own business; it goes on as it came, always
  // as a MESSAGE so receivers read it at once.
  auto relayed = std::make_shared<std::vector<std::uint8_t>>(message.begin(), message.end());
  const auto type = static_cast<std::int32_t>(EnginePacketType::MESSAGE);
  // Overwrites the type, lowest byte first. The 4 bytes are there, since type and code were read
  // from this message earlier.
  for (std::size_t i = 0; i < 4; ++i)
    (*relayed)[i] =
        static_cast<std::uint8_t>((static_cast<std::uint32_t>(type) >> (8 * i)) & 0xFFU);
  const Message out = std::move(relayed);
  Room& room = *client.room_;
  const std::lock_guard lock(room.mutex);
  const auto found = room.objects.find(id);
  if (found == room.objects.end() || found->second.owner != &client) {
    drops_.notOwner.fetch_add(1);
    return;
  }
  const std::uint64_t serial = found->second.serial;
  // The sender is left out, unlike for adds and removes, as it already has this state.
  for (Client* member : room.members) {
    if (member != &client) member->peer_->DeliverState(out, serial);
  }
  Share(room, RelayKind::kUpdate, out);
}

void RoomHub::RemoveObject(Client& client, BytePacket& packet) {
  const std::string id = packet.ReadString();
  if (!client.room_) {
    drops_.notInRoom.fetch_add(1);
    return;
  }
  Room& room = *client.room_;
  const Message removed = StringMessage(RoomCode::kRemoveObject, id);
  const std::lock_guard lock(room.mutex);
  const auto found = room.objects.find(id);
  if (found == room.objects.end() || found->second.owner != &client) {
    drops_.notOwner.fetch_add(1);
    return;
  }
  // The three lists change together. The client's own list counts against its object limit, so a
  // removal frees a place.
  room.objects.erase(found);
  std::erase(room.objectOrder, id);
  std::erase(client.objects_, id);
  for (Client* member : room.members)
    member->peer_->Deliver(removed);
  Share(room, RelayKind::kRemove, removed);
}

void RoomHub::Disconnect(Client& client) {
  if (client.peer_ == nullptr) return;
  if (client.room_) {
    std::unique_lock<std::mutex> seats;
    if (relay_ != nullptr) seats = relay_->LockSeats();
    // This local pointer keeps the room alive past ForgetIfEmpty, as its name and shared flag are
    // still read below.
    const std::shared_ptr<Room> left = std::move(client.room_);
    int remaining = 0;
    {
      const std::lock_guard directory(directoryMutex_);
      Room& room = *left;
      {
        const std::lock_guard lock(room.mutex);
        // Taken out first, so the removals below go only to the members who stay.
        std::erase(room.members, &client);
        for (const std::string& id : client.objects_) {
          room.objects.erase(id);
          std::erase(room.objectOrder, id);
          const Message removed = StringMessage(RoomCode::kRemoveObject, id);
          for (Client* member : room.members)
            member->peer_->Deliver(removed);
          Share(room, RelayKind::kRemove, removed);
        }
      }
      remaining = --room.count;
      ForgetIfEmpty(left);
    }
    if (relay_ != nullptr && left->shared) {
      // `remaining` still holds here: the seat lock keeps other joins and leaves of this process
      // out until the report is made.
      relay_->SetSeats(left->name, remaining, settings_.roomCapacity);
    }
  }
  client.objects_.clear();
  client.peer_ = nullptr;
  connected_.fetch_sub(1);
}

std::vector<RoomInfo> RoomHub::Rooms() const {
  if (relay_ != nullptr && relay_->up()) {
    if (std::optional<std::vector<RoomInfo>> shared = relay_->Rooms()) return *shared;
  }
  const std::lock_guard directory(directoryMutex_);
  std::vector<RoomInfo> list;
  list.reserve(rooms_.size());
  for (const std::shared_ptr<Room>& room : rooms_) {
    // A shared room kept only for another process's objects is not ours to list.
    if (room->count > 0) list.push_back(RoomInfo{room->name, settings_.roomCapacity, room->count});
  }
  return list;
}

// Only the address is kept, so the relay must outlive its use here. Methods test relay_ more than
// once per call and need the same answer, so attach it before clients are served.
void RoomHub::AttachRelay(RoomRelay& relay) {
  relay_ = &relay;
}

namespace {

// The fields of a `9 120` announcement; throws BytePacketError when it is cut short.
struct Announcement {
  std::string owner;
  std::int32_t templateIndex = -1;
  std::int32_t position = 0;
  std::string id;
};

Announcement ReadAnnouncement(std::span<const std::uint8_t> message) {
  BytePacket packet;
  packet.Clear(message);
  packet.Jump(8);
  Announcement out;
  out.owner = packet.ReadString();
  out.templateIndex = packet.ReadInt();
  out.position = packet.ReadInt();
  out.id = packet.ReadString();
  return out;
}

// The object id after the header of a `4 122` or `9 121`.
std::string ReadObjectId(std::span<const std::uint8_t> message) {
  BytePacket packet;
  packet.Clear(message);
  packet.Jump(8);
  return packet.ReadString();
}

}  // namespace

// Passes the bytes on as they came. Updates need the directory only to find the room; adds and
// removes hold it throughout because they can create or forget one.
void RoomHub::ApplyRemote(std::string_view process, std::string_view name, RelayKind kind,
                          std::span<const std::uint8_t> message) {
  // The other processes checked their own clients; a cut message is still refused here.
  std::string id;
  Announcement added;
  try {
    if (kind == RelayKind::kAdd) {
      added = ReadAnnouncement(message);
      id = added.id;
    } else {
      id = ReadObjectId(message);
    }
  } catch (const BytePacketError&) {
    drops_.malformed.fetch_add(1);
    return;
  }
  const Message out =
      std::make_shared<const std::vector<std::uint8_t>>(message.begin(), message.end());
  if (kind == RelayKind::kUpdate) {
    std::shared_ptr<Room> room;
    {
      const std::lock_guard directory(directoryMutex_);
      room = FindRoom(name);
    }
    if (!room) return;  // none of ours is there
    const std::lock_guard lock(room->mutex);
    const auto found = room->objects.find(id);
    // An update counts only from the process that announced the object; a local object has an
    // empty process and does not match a named one.
    if (found == room->objects.end() || found->second.process != process) return;
    for (Client* member : room->members)
      member->peer_->DeliverState(out, found->second.serial);
    return;
  }
  const std::lock_guard directory(directoryMutex_);
  std::shared_ptr<Room> room = FindRoom(name);
  if (kind == RelayKind::kAdd) {
    // The room is made even without a member here, so that a later joiner finds its objects.
    if (!room) room = NewRoom(std::string(name), true);
    const std::lock_guard lock(room->mutex);
    if (room->objects.contains(id)) return;
    // The serial is drawn here, as serials are unique only within one process.
    room->objects.emplace(
        id, Room::Object{nullptr, std::move(added.owner), std::string(process), added.templateIndex,
                         added.position, nextId_.fetch_add(1)});
    room->objectOrder.push_back(id);
    for (Client* member : room->members)
      member->peer_->Deliver(out);
    return;
  }
  if (!room) return;
  {
    const std::lock_guard lock(room->mutex);
    const auto found = room->objects.find(id);
    if (found == room->objects.end() || found->second.process != process) return;
    room->objects.erase(found);
    std::erase(room->objectOrder, id);
    for (Client* member : room->members)
      member->peer_->Deliver(out);
  }
  ForgetIfEmpty(room);
}

// Brings the objects of one process in line with its complete list: those no longer listed are
// removed, new ones are added, and known ones stay as they are without a message. If A and B are
// known and B and C are listed, A goes and C comes.
void RoomHub::ApplyState(std::string_view process, const std::vector<SharedObject>& objects) {
  std::vector<std::pair<std::string, Announcement>> listed;
  std::unordered_set<std::string> ids;
  for (const SharedObject& object : objects) {
    try {
      // An unreadable entry stays out of both lists, so an object already known under its id
      // counts as gone.
      listed.emplace_back(object.room, ReadAnnouncement(*object.added));
      ids.insert(listed.back().second.id);
    } catch (const BytePacketError&) {
      drops_.malformed.fetch_add(1);
    }
  }
  const std::lock_guard directory(directoryMutex_);
  // A copy, because NewRoom and ForgetIfEmpty change rooms_.
  const std::vector<std::shared_ptr<Room>> rooms = rooms_;
  for (const std::shared_ptr<Room>& room : rooms) {
    const std::lock_guard lock(room->mutex);
    std::vector<std::string> gone;
    for (const auto& [id, object] : room->objects) {
      if (object.process == process && !ids.contains(id)) gone.push_back(id);
    }
    for (const std::string& id : gone) {
      room->objects.erase(id);
      std::erase(room->objectOrder, id);
      const Message removed = StringMessage(RoomCode::kRemoveObject, id);
      for (Client* member : room->members)
        member->peer_->Deliver(removed);
    }
  }
  for (auto& [name, object] : listed) {
    std::shared_ptr<Room> room = FindRoom(name);
    if (!room) room = NewRoom(name, true);
    const std::lock_guard lock(room->mutex);
    if (room->objects.contains(object.id)) continue;
    const Message added =
        AddObjectMessage(object.owner, object.templateIndex, object.position, object.id);
    room->objectOrder.push_back(object.id);
    room->objects.emplace(
        object.id, Room::Object{nullptr, std::move(object.owner), std::string(process),
                                object.templateIndex, object.position, nextId_.fetch_add(1)});
    for (Client* member : room->members)
      member->peer_->Deliver(added);
  }
  // Left to the end, as a room emptied above may have been filled again. Rooms made in between
  // need no check, since each got an object.
  for (const std::shared_ptr<Room>& room : rooms)
    ForgetIfEmpty(room);
}

// Gives the announcements in the form ApplyState reads. Unshared rooms are skipped, so ShareRooms
// has to run first if local rooms are to be included.
std::vector<RoomHub::SharedObject> RoomHub::OwnObjects() const {
  const std::lock_guard directory(directoryMutex_);
  std::vector<SharedObject> own;
  for (const std::shared_ptr<Room>& room : rooms_) {
    if (!room->shared) continue;
    const std::lock_guard lock(room->mutex);
    for (const std::string& id : room->objectOrder) {
      const Room::Object& object = room->objects.at(id);
      if (object.owner == nullptr) continue;
      own.push_back(SharedObject{
          room->name, AddObjectMessage(object.ownerId, object.templateIndex, object.position, id)});
    }
  }
  return own;
}

std::vector<std::string> RoomHub::RemoteProcesses() const {
  const std::lock_guard directory(directoryMutex_);
  std::unordered_set<std::string> seen;
  for (const std::shared_ptr<Room>& room : rooms_) {
    const std::lock_guard lock(room->mutex);
    for (const auto& [id, object] : room->objects) {
      if (!object.process.empty()) seen.insert(object.process);
    }
  }
  return {seen.begin(), seen.end()};
}

// Turns this process's occupied rooms into shared ones, so that later changes pass through Share
// to the relay. The counts returned cover this process's members only.
std::vector<RoomInfo> RoomHub::ShareRooms() {
  const std::lock_guard directory(directoryMutex_);
  std::vector<RoomInfo> ours;
  for (const std::shared_ptr<Room>& room : rooms_) {
    if (room->count == 0) continue;
    room->shared = true;
    ours.push_back(RoomInfo{room->name, settings_.roomCapacity, room->count});
  }
  return ours;
}

}  // namespace server
