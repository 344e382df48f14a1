#include "game/net/ClientServer.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Objects.h"
#include "game/net/GameObjectSync.h"
#include "game/net/Handlers.h"
#include "game/net/TransformSync.h"

namespace game {

ClientServer* ClientServer::instance = nullptr;

ClientServer::ClientServer() = default;

ClientServer::~ClientServer() {
  // The handlers reach this object's members: the receiving thread must be gone before they
  // are. OnDestroy has done it unless the component was never created.
  ShutdownSocket();
  if (instance == this) instance = nullptr;
}

std::string ClientServer::clientId() const {
  const std::scoped_lock guard(sessionLock);
  return sid;
}

std::string ClientServer::currentRoom() const {
  const std::scoped_lock guard(sessionLock);
  return room_;
}

std::string ClientServer::refusedRoom() const {
  const std::scoped_lock guard(sessionLock);
  return refusedRoom_;
}

void ClientServer::OnCreate() {
  instance = this;
  self_ = engine::Ref<ClientServer>(this);
  On(Code(Handlers::ON_CONNECTED), [this](const BinaryIOEvent& e) { OnConnectedMessage(e); });
  On(Code(Handlers::JOIN_RANDOM_ROOM), [this](const BinaryIOEvent& e) { OnJoinRandomRoom(e); });
  On(Code(Handlers::JOIN_NAMED_ROOM), [this](const BinaryIOEvent& e) { OnJoinNamedRefused(e); });
  On(Code(Handlers::ADD_OBJECT), [this](const BinaryIOEvent& e) { OnAddObject(e); });
  On(Code(Handlers::REMOVE_OBJECT), [this](const BinaryIOEvent& e) { OnRemoveObject(e); });
  On(Code(Handlers::UPDATE_OBJECT), [this](const BinaryIOEvent& e) { OnUpdateObject(e); });
}

void ClientServer::OnDestroy() {
  ByteSocketComponent::OnDestroy();
  ShutdownSocket();
  // The objects may outlive this component by a moment; nothing may reach them through it.
  serverObjects.Clear();
  if (instance == this) instance = nullptr;
}

void ClientServer::JoinRoom() {
  wantsRoom_ = true;
  {
    const std::scoped_lock guard(sessionLock);
    wantedRoom_.clear();
  }
  packet.Clear();
  packet.Write(joinRoomPacketDebug);
  Send(packet, true);
}

void ClientServer::JoinNamedRoom(const std::string& name) {
  wantsRoom_ = true;
  {
    const std::scoped_lock guard(sessionLock);
    wantedRoom_ = name;
  }
  packet.Clear();
  packet.Write(Code(Handlers::JOIN_NAMED_ROOM));
  packet.Write(name);
  Send(packet, true);
}

void ClientServer::Rejoin() {
  std::string name;
  {
    const std::scoped_lock guard(sessionLock);
    name = wantedRoom_;
  }
  if (name.empty()) {
    JoinRoom();
  } else {
    JoinNamedRoom(name);
  }
}

void ClientServer::Send(BytePacket& packet, bool enqueued) {
  if (instance == nullptr) {
    engine::Log::Warning("No room client in the scene; message not sent");
    return;
  }
  instance->Emit(packet, enqueued);
}

bool ClientServer::HandOver(const BinaryIOEvent& event,
                            void (ClientServer::*handler)(const BinaryIOEvent&)) {
  if (engine::MainThread::IsMainThread()) return false;
  const std::int32_t start = event.data ? event.data->position : 0;
  engine::MainThread::Post(self_, [this, event, start, handler] {
    if (event.data) event.data->position = start;
    try {
      (this->*handler)(event);
    } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): as the dispatch does
    }
  });
  return true;
}

void ClientServer::OnConnectedMessage(const BinaryIOEvent& event) {
  // A renewal changes scene objects, and it must come with the new id in one step, or own
  // objects would pass for another client's for a frame and be drawn towards the origin.
  const bool renewal = !clientId().empty() || wantsRoom_;
  if (renewal && HandOver(event, &ClientServer::OnConnectedMessage)) return;
  std::string id = event.data->ReadString();
  engine::Log::Info("conectou ao servidor: " + id);
  bool renewed = false;
  {
    const std::scoped_lock guard(sessionLock);
    renewed = !sid.empty();
    sid = std::move(id);
    // A new id is a new session (the server restarted or we reconnected): the room we were in
    // is gone with the old one.
    room_.clear();
  }
  inRoom = false;
  if (renewed) RenewSession();
  if (wantsRoom_) Rejoin();
}

void ClientServer::RenewSession() {
  // Positions in localObjects belong to a session's announcements; the new one starts afresh.
  std::vector<engine::Ref<GameObjectSync>> own = std::move(localObjects);
  localObjects.clear();
  const auto isOwn = [&own](const GameObjectSync* object) {
    return std::any_of(own.begin(), own.end(), [object](const engine::Ref<GameObjectSync>& r) {
      return r.Get() == object;
    });
  };
  // What the old session showed of other players: the new one announces the room's objects
  // when we join, under new ids, so keeping these would show each twice. (Owners are compared
  // by membership: the client's id has already changed.)
  for (const std::string& id : serverObjects.Ids()) {
    GameObjectSync* const object = serverObjects.Find(id);
    if (object == nullptr || isOwn(object)) continue;
    serverObjects.RemoveObject(id);
    engine::Destroy(object->gameObject());
  }
  const std::string id = clientId();
  for (const engine::Ref<GameObjectSync>& ref : own) {
    GameObjectSync* const object = ref.Get();
    if (object == nullptr) continue;
    serverObjects.Forget(*object);
    object->RegisterAgain(id);
  }
}

void ClientServer::OnJoinRandomRoom(const BinaryIOEvent& event) {
  std::string name = event.data->ReadString();
  engine::Log::Info("conectou randomicamente à sala: " + name);
  {
    const std::scoped_lock guard(sessionLock);
    room_ = std::move(name);
  }
  hadRoom_ = true;
  inRoom = true;
}

void ClientServer::OnJoinNamedRefused(const BinaryIOEvent& event) {
  // It may send the random join, and the send buffer is the main thread's.
  if (HandOver(event, &ClientServer::OnJoinNamedRefused)) return;
  const std::string name = event.data->ReadString();
  engine::Log::Info("the room " + name + " refused the join");
  if (hadRoom_) {
    // A new session after one in a room: that room went with the old server, or filled
    // meanwhile. Back into whichever room has a place, as the drive was under way.
    JoinRoom();
    return;
  }
  wantsRoom_ = false;
  const std::scoped_lock guard(sessionLock);
  refusedRoom_ = name;
}

void ClientServer::OnAddObject(const BinaryIOEvent& event) {
  if (HandOver(event, &ClientServer::OnAddObject)) return;
  BytePacket& data = *event.data;
  const std::string owner = data.ReadString();
  const std::int32_t templateIndex = data.ReadInt();
  // The server sends back the position in localObjects that the announcement carried.
  const std::int32_t localIndex = data.ReadInt();
  const std::string id = data.ReadString();
  engine::Log::Info("ADD OBJECT CALLED");

  GameObjectSync* object = nullptr;
  if (owner != clientId()) {
    engine::Log::Info(
        fmt::format("REMOTE, owner:{0}, prefab:{1}, id:{2}", owner, templateIndex, id));
    if (templateIndex < 0 || static_cast<std::size_t>(templateIndex) >= store.list.size()) {
      throw std::out_of_range("template index " + std::to_string(templateIndex) +
                              " is not in the template list");
    }
    engine::GameObject& copy = engine::Instantiate(store.list[templateIndex]);
    // A template may bring its own kind of sync (a car's); a plain one gets a transform's.
    GameObjectSync* sync = copy.GetComponent<GameObjectSync>();
    if (sync == nullptr) sync = &copy.AddComponent<TransformSync>();
    sync->SetID(id);
    sync->owner = owner;
    sync->templateIndex = templateIndex;
    object = sync;
  } else {
    engine::Log::Info(
        fmt::format("LOCAL, owner:{0}, prefab:{1}, id:{2}", owner, templateIndex, id));
    if (localIndex < 0 || static_cast<std::size_t>(localIndex) >= localObjects.size()) {
      throw std::out_of_range("no own object waits at position " + std::to_string(localIndex));
    }
    object = localObjects[localIndex].Get();
    if (object == nullptr) {
      // Destroyed while its announcement was on the way: the server must not keep it.
      packet.Clear();
      packet.Write(Code(Handlers::REMOVE_OBJECT));
      packet.Write(id);
      Send(packet, true);
      return;
    }
    if (!object->id.empty()) {
      throw std::invalid_argument("own object " + std::to_string(localIndex) +
                                  " already has an id");
    }
    object->SetID(id);
  }
  serverObjects.AddObject(*object);
}

void ClientServer::OnRemoveObject(const BinaryIOEvent& event) {
  if (HandOver(event, &ClientServer::OnRemoveObject)) return;
  const std::string id = event.data->ReadString();
  GameObjectSync* const object = serverObjects.RemoveObject(id);
  if (object != nullptr) engine::Destroy(object->gameObject());
}

void ClientServer::OnUpdateObject(const BinaryIOEvent& event) {
  try {
    const std::string id = event.data->ReadString();
    serverObjects.ObjectUpdate(id, *event.data);
  } catch (const std::exception& error) {
    engine::Log::Error(std::string("Erro ") + error.what());
  }
}

}  // namespace game
