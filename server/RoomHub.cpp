#include "server/RoomHub.h"

#include <algorithm>
#include <cstring>
#include <random>

#include <fmt/format.h>

#include "game/net/EnginePacketType.h"

namespace server {

using game::BytePacket;
using game::BytePacketError;
using game::EnginePacketType;

struct RoomHub::Room {
  struct Object {
    Client* owner = nullptr;
    std::int32_t templateIndex = -1;
    std::int32_t position = 0;  // in the owner's own list, echoed back so it finds its object
    std::uint64_t serial = 0;   // unique for the server's life: the key of its queued states
  };

  std::string name;
  int count = 0;  // guarded by the directory lock, for the room list and the join
  std::mutex mutex;
  std::vector<Client*> members;                     // guarded by mutex
  std::unordered_map<std::string, Object> objects;  // guarded by mutex
  std::vector<std::string> objectOrder;             // guarded by mutex: ids in announcement order
};

namespace {

// The keep-alive a client may send every two seconds: MESSAGE, code 5, 1. It asks nothing.
constexpr std::int32_t kKeepAliveCode = 5;

Message Seal(BytePacket& packet) {
  return std::make_shared<const std::vector<std::uint8_t>>(std::move(packet.bytes));
}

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

Message AddObjectMessage(const std::string& owner, std::int32_t templateIndex,
                         std::int32_t position, const std::string& id) {
  BytePacket packet = Header(EnginePacketType::ENQUEUED, RoomCode::kAddObject);
  packet.Write(owner);
  packet.Write(templateIndex);
  packet.Write(position);
  packet.Write(id);
  return Seal(packet);
}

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
  settings_.roomCapacity = std::max(1, settings_.roomCapacity);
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

std::string RoomHub::FreshId(char kind) {
  return fmt::format("{}-{}{}", prefix_, kind, nextId_.fetch_add(1));
}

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
    drops_.malformed.fetch_add(1);
  }
}

void RoomHub::Join(Client& client) {
  // The client has no way to leave, so a second request keeps it where it is and tells it so.
  if (client.room_) {
    client.peer_->Deliver(StringMessage(RoomCode::kJoinRandomRoom, client.room_->name));
    return;
  }
  const std::lock_guard directory(directoryMutex_);
  std::shared_ptr<Room> room;
  for (const std::shared_ptr<Room>& candidate : rooms_) {
    if (candidate->count < settings_.roomCapacity) {
      room = candidate;
      break;
    }
  }
  if (!room) {
    room = std::make_shared<Room>();
    room->name = fmt::format("Sala {}", nextRoom_++);
    rooms_.push_back(room);
  }
  ++room->count;
  client.room_ = room;
  const std::lock_guard lock(room->mutex);
  room->members.push_back(&client);
  client.peer_->Deliver(StringMessage(RoomCode::kJoinRandomRoom, room->name));
  // A newcomer has to see what is already there.
  for (const std::string& id : room->objectOrder) {
    const Room::Object& object = room->objects.at(id);
    client.peer_->Deliver(
        AddObjectMessage(object.owner->id_, object.templateIndex, object.position, id));
  }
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
  room.objects.emplace(id, Room::Object{&client, templateIndex, position, serial});
  room.objectOrder.push_back(id);
  client.objects_.push_back(std::move(id));
  for (Client* member : room.members)
    member->peer_->Deliver(added);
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
  for (Client* member : room.members) {
    if (member != &client) member->peer_->DeliverState(out, serial);
  }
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
  room.objects.erase(found);
  std::erase(room.objectOrder, id);
  std::erase(client.objects_, id);
  for (Client* member : room.members)
    member->peer_->Deliver(removed);
}

void RoomHub::Disconnect(Client& client) {
  if (client.peer_ == nullptr) return;
  if (client.room_) {
    const std::lock_guard directory(directoryMutex_);
    Room& room = *client.room_;
    {
      const std::lock_guard lock(room.mutex);
      std::erase(room.members, &client);
      for (const std::string& id : client.objects_) {
        room.objects.erase(id);
        std::erase(room.objectOrder, id);
        const Message removed = StringMessage(RoomCode::kRemoveObject, id);
        for (Client* member : room.members)
          member->peer_->Deliver(removed);
      }
    }
    if (--room.count == 0) std::erase(rooms_, client.room_);
    client.room_.reset();
  }
  client.objects_.clear();
  client.peer_ = nullptr;
  connected_.fetch_sub(1);
}

std::vector<RoomInfo> RoomHub::Rooms() const {
  const std::lock_guard directory(directoryMutex_);
  std::vector<RoomInfo> list;
  list.reserve(rooms_.size());
  for (const std::shared_ptr<Room>& room : rooms_)
    list.push_back(RoomInfo{room->name, settings_.roomCapacity, room->count});
  return list;
}

}  // namespace server
