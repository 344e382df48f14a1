#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/RoomHub.h"

namespace server {

// What a room message means to the other processes of a shared directory.
enum class RelayKind : char {
  kAdd = 'A',     // a `9 120` object announcement
  kUpdate = 'U',  // a `4 122` state update, byte for byte
  kRemove = 'R',  // a `9 121` removal
};

// The hub's link to the other room server processes that share its rooms: a directory that
// seats joiners across processes, and a relay of room messages. RoomHub calls it when one is
// attached; without one the hub serves its own rooms alone.
//
// Lock order: the seat lock, then the hub's directory, then a room, then the relay's own queue.
class RoomRelay {
 public:
  virtual ~RoomRelay() = default;

  // The directory is reachable; when it is not, the hub seats joiners in rooms of its own.
  virtual bool up() const = 0;
  // Serialises everything that changes this process's seats, so the directory's counts and
  // the hub's stay one.
  virtual std::unique_lock<std::mutex> LockSeats() = 0;
  // With the seat lock held: a place in the first room with one free, wherever its members
  // are, or a new room. nullopt when the directory cannot be reached.
  virtual std::optional<std::string> TakeSeat(int capacity) = 0;
  // With the seat lock held: a place in the room of that name, wherever its members are. False
  // when it is full or no process has it; nullopt when the directory cannot be reached.
  virtual std::optional<bool> TakeNamedSeat(const std::string& room) = 0;
  // With the seat lock held: this process now has `count` members in `room`.
  virtual void SetSeats(const std::string& room, int count, int capacity) = 0;
  // Queues a room message for the other processes; never blocks on the network.
  virtual void Publish(const std::string& room, RelayKind kind, const Message& message) = 0;
  // Every room of every process, in creation order; nullopt when the directory is unreachable.
  virtual std::optional<std::vector<RoomInfo>> Rooms() = 0;
};

}  // namespace server
