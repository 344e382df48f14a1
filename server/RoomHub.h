#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "game/net/BytePacket.h"

namespace server {

class RoomRelay;
enum class RelayKind : char;

// Handler codes of the room protocol, the second int32 of a handler message.
enum class RoomCode : std::int32_t {
  kOnConnected = 94,
  kJoinRandomRoom = 102,
  // Ours, past the listed codes: a join into the room of that name, answered as the random
  // join is when it has a place, else with this code and the name.
  kJoinNamedRoom = 110,
  kAddObject = 120,
  kRemoveObject = 121,
  kUpdateObject = 122,
};

// One outgoing binary message, built once and shared by every client it goes to.
using Message = std::shared_ptr<const std::vector<std::uint8_t>>;

// A connected client as the hub sees it: something that takes outgoing messages.
class RoomPeer {
 public:
  virtual ~RoomPeer() = default;
  // Queues one binary message; called from any thread, must not block on the network.
  virtual void Deliver(const Message& message) = 0;
  // Queues the newest state of one object (`object` is unique per object for the server's
  // life). A peer may let it replace a state of the same object that still waits to be sent:
  // only the newest position is worth sending.
  virtual void DeliverState(const Message& message, std::uint64_t object) {
    static_cast<void>(object);
    Deliver(message);
  }
};

// What the server refused, by reason. Every field counts messages (or connections) since start.
struct DropCounters {
  std::atomic<std::uint64_t> oversize{0};       // above the message size limit
  std::atomic<std::uint64_t> malformed{0};      // short, bad string, unknown engine type, text
  std::atomic<std::uint64_t> foreignOwner{0};   // ADD_OBJECT naming another client as owner
  std::atomic<std::uint64_t> notOwner{0};       // update or removal of an object it does not own
  std::atomic<std::uint64_t> notInRoom{0};      // object messages before joining a room
  std::atomic<std::uint64_t> unknownCode{0};    // a handler code the server has no handler for
  std::atomic<std::uint64_t> objectLimit{0};    // ADD_OBJECT past the per-client object limit
  std::atomic<std::uint64_t> rateLimited{0};    // over the sender's message rate
  std::atomic<std::uint64_t> sendQueueFull{0};  // outgoing messages dropped for a slow reader
  std::atomic<std::uint64_t> superseded{0};     // queued states replaced by a newer one
  std::atomic<std::uint64_t> stale{0};          // queued states older than the queue age bound

  // Messages refused from clients (the outgoing drops not included).
  std::uint64_t Received() const;
  // Outgoing messages not sent: queue full, superseded or stale.
  std::uint64_t Sent() const;
  // "oversize 0, malformed 2, ..." in the field order above.
  std::string Summary() const;
  // The same counters as a JSON object text.
  std::string Json() const;
};

// One room of the list the HTTP side serves.
struct RoomInfo {
  std::string name;
  int capacity = 0;
  int count = 0;
  bool operator==(const RoomInfo&) const = default;
};

// The room protocol without the network: clients, rooms, objects and who owns them. The
// network layer hands it each whole binary message of a client; the hub answers through the
// clients' RoomPeer. Trusts no client: an owner must be the sender's own id, only an object's
// owner may update or remove it, and anything malformed is dropped and counted.
//
// Threading: every call for one client comes from one thread at a time (the connection's
// strand); calls for different clients run in parallel. Rooms have a lock each; the directory
// of rooms has one more, taken before a room's.
class RoomHub {
 public:
  static constexpr std::size_t kMaxMessageBytes = std::size_t{64} * 1024;

  struct Settings {
    int roomCapacity = 8;                            // clients per room
    int maxObjectsPerClient = 64;                    // live objects one client may register
    std::size_t maxMessageBytes = kMaxMessageBytes;  // larger messages are dropped
  };

  struct Room;
  // A connected client. Owned by its connection; the hub keeps it in a room until Disconnect.
  class Client {
   public:
    const std::string& id() const { return id_; }
    // Whether it has joined a room; on the client's own thread only.
    bool inRoom() const { return room_ != nullptr; }

   private:
    friend class RoomHub;
    std::string id_;
    RoomPeer* peer_ = nullptr;          // the connection, which outlives the Client
    std::shared_ptr<Room> room_;        // set by the join; touched on the client's thread
    std::vector<std::string> objects_;  // ids of its live objects
    game::BytePacket scratch_;          // reused reader, so messages cost no allocation
  };

  explicit RoomHub(Settings settings);
  ~RoomHub();
  RoomHub(const RoomHub&) = delete;
  RoomHub& operator=(const RoomHub&) = delete;

  // A new connection: gives it a fresh id and sends it ON_CONNECTED.
  std::unique_ptr<Client> Connect(RoomPeer& peer);
  // One whole binary message from the client.
  void Receive(Client& client, std::span<const std::uint8_t> message);
  // The client has gone: it leaves its room, whose other clients are told its objects are gone.
  // Idempotent; no message reaches its peer afterwards.
  void Disconnect(Client& client);

  // The rooms in creation order, with their occupancy.
  std::vector<RoomInfo> Rooms() const;
  int connectedClients() const { return connected_.load(); }
  const Settings& settings() const { return settings_; }
  DropCounters& drops() { return drops_; }
  const DropCounters& drops() const { return drops_; }

  // The binary PONG (engine type 3 alone), shared by every answer to a ping.
  static const Message& Pong();

  // Rooms shared with other processes (server/redis). Attach before the first client; the
  // relay must outlive every client.
  void AttachRelay(RoomRelay& relay);
  // This process among the others: the prefix of every id it gives.
  const std::string& processId() const { return prefix_; }

  // One object of a shared room as the processes tell each other: its room and its `9 120`.
  struct SharedObject {
    std::string room;
    Message added;
  };
  // A room message from another process, for this process's members of `room`.
  void ApplyRemote(std::string_view process, std::string_view room, RelayKind kind,
                   std::span<const std::uint8_t> message);
  // Everything `process` holds: its objects that are not listed are gone, those missing come.
  // An empty list forgets the process (it has died).
  void ApplyState(std::string_view process, const std::vector<SharedObject>& objects);
  // This process's own objects, for the others.
  std::vector<SharedObject> OwnObjects() const;
  // The other processes whose objects this one holds.
  std::vector<std::string> RemoteProcesses() const;
  // With the relay's seat lock held: every room this process has members in becomes shared;
  // returns them with this process's count.
  std::vector<RoomInfo> ShareRooms();

 private:
  void Join(Client& client);
  void JoinNamed(Client& client, const std::string& name);
  // A client in a room already is told which and stays there; true when it was.
  static bool StaysInItsRoom(Client& client);
  void AddObject(Client& client, game::BytePacket& packet);
  void UpdateObject(Client& client, std::span<const std::uint8_t> message,
                    game::BytePacket& packet);
  void RemoveObject(Client& client, game::BytePacket& packet);
  std::string FreshId(char kind);
  void JoinShared(Client& client, const std::string& name);
  // Takes a place in `room` for `client` and tells it the room and its objects; directory lock
  // held.
  void Seat(Client& client, const std::shared_ptr<Room>& room);
  std::shared_ptr<Room> FindRoom(std::string_view name) const;
  std::shared_ptr<Room> NewRoom(std::string name, bool shared);    // directory lock held
  void ForgetIfEmpty(const std::shared_ptr<Room>& room);           // directory lock held
  void Share(Room& room, RelayKind kind, const Message& message);  // room lock held

  Settings settings_;
  std::string prefix_;  // differs per run, so ids of an earlier run are never reused
  std::atomic<std::uint64_t> nextId_{1};
  std::atomic<int> connected_{0};
  DropCounters drops_;
  mutable std::mutex directoryMutex_;  // guards rooms_ and each room's count
  std::vector<std::shared_ptr<Room>> rooms_;
  std::unordered_map<std::string, std::shared_ptr<Room>> byName_;  // the same rooms, by name
  std::uint64_t nextRoom_ = 1;                                     // guarded by directoryMutex_
  RoomRelay* relay_ = nullptr;  // set before the first client, then only read
};

}  // namespace server
