#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace game {

class BytePacket;
class GameObjectSync;

// An object id the registry does not hold.
class UnknownObjectError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The room's objects by id: the local representative of each. UPDATE_OBJECT reads it on the
// socket's receiving thread while the main thread adds and removes entries, so every access
// takes `lock`, and an object leaves the registry (Forget, in its OnDestroy) before it is
// freed. The entries are plain pointers for that reason: a Ref cannot be checked off the main
// thread, and the lock is what keeps them valid.
class ServerGameObjects {
 public:
  // Adds the object under its id; throws std::invalid_argument when the id is taken.
  void AddObject(GameObjectSync& object);
  // Removes the entry of `id`, if there is one; returns the object it held (main thread).
  GameObjectSync* RemoveObject(const std::string& id);
  // Hands the packet to the object's Receive; throws UnknownObjectError for an unknown id.
  // Any thread.
  void ObjectUpdate(const std::string& id, BytePacket& packet);
  // Drops every entry that holds `object`.
  void Forget(const GameObjectSync& object);
  void Clear();

  // The object of `id`, or null; the pointer stays valid only on the main thread.
  GameObjectSync* Find(const std::string& id) const;
  bool Contains(const std::string& id) const { return Find(id) != nullptr; }
  std::size_t size() const;
  // The ids held, in order.
  std::vector<std::string> Ids() const;

 private:
  mutable std::mutex lock;
  std::map<std::string, GameObjectSync*> objects;
};

}  // namespace game
