/*
 * Gives an own object its network identity and times its sends. Registration waits for the room,
 * adds the object to localObjects and announces that position; ClientServer::OnAddObject uses the
 * echoed position to set the id, which ends the wait and starts the sends. An empty id is thus the
 * mark of an object still waiting.
 */
#include "game/net/GameObjectSync.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/net/ClientServer.h"
#include "game/net/Handlers.h"

namespace game {

void GameObjectSync::SetStopInvoke(bool stop) {
  stopInvoke_ = stop;
  // Cancelled even when switching on, so repeated calls never leave two timers running.
  CancelInvoke("Send");
  if (stop) return;
  InvokeRepeating(
      "Send", [this] { Send(); }, 0.0F, kSendPeriod);
}

bool GameObjectSync::isLocal() const {
  const ClientServer* const client = ClientServer::instance;
  return client != nullptr && owner == client->clientId();
}

void GameObjectSync::Register(std::int32_t index) {
  SetStopInvoke(true);
  templateIndex = index;
  // A routine still waiting from an earlier call would announce the object a second time.
  StopRoutine(registration_);
  registration_ = StartRoutine(Registration());
}

void GameObjectSync::RegisterAgain(std::string newOwner) {
  owner = std::move(newOwner);
  // Must be cleared before Register: with the old id in place, Registration would not wait for the
  // new one.
  id.clear();
  // Otherwise ids would pile up in the name: "Car 5" would become "Car 5 8".
  if (registered) gameObject().name = nameBeforeId_;
  registered = false;
  Register(templateIndex);
}

engine::Routine GameObjectSync::Registration() {
  engine::Log::Info("registering");
  while (ClientServer::instance == nullptr || !ClientServer::instance->inRoom) {
    co_await engine::NextFrame();
  }
  ClientServer& client = *ClientServer::instance;
  engine::Log::Info("registering, inRoom");
  owner = client.clientId();
  client.localObjects.emplace_back(this);
  const auto position = static_cast<std::int32_t>(client.localObjects.size() - 1);
  packet.Clear();
  packet.Write(Code(Handlers::ADD_OBJECT));
  packet.Write(owner);
  packet.Write(templateIndex);
  packet.Write(position);
  engine::Log::Info("registering, inRoom, packet written");
  ClientServer::Send(packet, true);
  engine::Log::Info("registering, inRoom, packet written, sent");
  while (id.empty()) {
    co_await engine::NextFrame();
  }
  registered = true;
  engine::Log::Info("registering, inRoom, packet written, sent, registered");
  nameBeforeId_ = gameObject().name;
  gameObject().name = nameBeforeId_ + " " + id;
  SetStopInvoke(false);
}

void GameObjectSync::OnEnable() {
  SetStopInvoke(false);
}

void GameObjectSync::OnDisable() {
  SetStopInvoke(true);
}

void GameObjectSync::OnDestroy() {
  ClientServer* const client = ClientServer::instance;
  if (client == nullptr) return;
  // Still ours in the registry means the server has not removed it: tell the others it is gone.
  const bool held = !id.empty() && client->serverObjects.Find(id) == this;
  // Comes after the lookup above, which needs the registry entry still there.
  client->serverObjects.Forget(*this);
  if (!registered || !held || !isLocal()) return;
  packet.Clear();
  packet.Write(Code(Handlers::REMOVE_OBJECT));
  packet.Write(id);
  ClientServer::Send(packet, true);
}

}  // namespace game
