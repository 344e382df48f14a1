/*
 * A mutex-guarded map from object id to a pointer it does not own. Each method takes the lock for
 * its whole body, so callers must not expect two calls in a row to see the same contents.
 */
#include "game/net/ServerGameObjects.h"

#include "game/net/GameObjectSync.h"

namespace game {

void ServerGameObjects::AddObject(GameObjectSync& object) {
  const std::scoped_lock guard(lock);
  // try_emplace leaves an existing entry untouched, so a duplicate id throws without replacing the
  // first object.
  if (!objects.try_emplace(object.id, &object).second) {
    throw std::invalid_argument("an object with id '" + object.id + "' is already registered");
  }
}

GameObjectSync* ServerGameObjects::RemoveObject(const std::string& id) {
  const std::scoped_lock guard(lock);
  const auto it = objects.find(id);
  if (it == objects.end()) return nullptr;
  GameObjectSync* const object = it->second;
  objects.erase(it);
  return object;
}

void ServerGameObjects::ObjectUpdate(const std::string& id, BytePacket& packet) {
  // Held while the object reads, so the main thread cannot free it meanwhile.
  const std::scoped_lock guard(lock);
  const auto it = objects.find(id);
  if (it == objects.end()) throw UnknownObjectError("no object with id '" + id + "'");
  // The mutex is not recursive: Receive runs with it held and must not call back into this
  // registry.
  it->second->Receive(packet);
}

void ServerGameObjects::Forget(const GameObjectSync& object) {
  const std::scoped_lock guard(lock);
  // Matches by pointer rather than id, so the entry goes even if the object's id has changed since
  // it was added.
  std::erase_if(objects, [&object](const auto& entry) { return entry.second == &object; });
}

void ServerGameObjects::Clear() {
  const std::scoped_lock guard(lock);
  objects.clear();
}

GameObjectSync* ServerGameObjects::Find(const std::string& id) const {
  const std::scoped_lock guard(lock);
  const auto it = objects.find(id);
  return it == objects.end() ? nullptr : it->second;
}

std::size_t ServerGameObjects::size() const {
  const std::scoped_lock guard(lock);
  return objects.size();
}

// A copy, so the caller can add or remove objects while walking it. The order is that of strings:
// "10" comes before "2".
std::vector<std::string> ServerGameObjects::Ids() const {
  const std::scoped_lock guard(lock);
  std::vector<std::string> ids;
  ids.reserve(objects.size());
  for (const auto& entry : objects)
    ids.push_back(entry.first);
  return ids;
}

}  // namespace game
