/*
 * Draws a debug panel that leads through a room session one stage at a time: connect, join, then
 * add objects, as the room client's state allows. The panel is registered while the component is
 * enabled. Drawing only counts clicks on the add button; Update later creates the objects, and
 * each then registers itself with the room.
 */
#include "game/net/RoomDebugOverlay.h"

#include "engine/core/DebugGui.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"
#include "game/net/ClientServer.h"
#include "game/net/TransformSync.h"

namespace game {

void RoomDebugOverlay::OnEnable() {
  panel_ = engine::Engine::Current().Module<engine::DebugPanels>().Add(
      kTitle, [this](engine::DebugGui& gui) { Draw(gui); });
}

void RoomDebugOverlay::OnDisable() {
  // The panels module may already be gone here, so it is looked up with a null check.
  if (engine::DebugPanels* panels = engine::Engine::Current().FindModule<engine::DebugPanels>()) {
    panels->Remove(panel_);
  }
  panel_ = 0;
}

void RoomDebugOverlay::Draw(engine::DebugGui& gui) {
  ClientServer* const client = ClientServer::instance;
  if (client == nullptr || !client->IsConnected()) {
    gui.Text("Disconnected");
    if (client != nullptr && gui.Button(kConnectButton)) client->Connect();
    return;
  }
  gui.Text("Connected (" + client->clientId() + ")");
  if (!client->inRoom) {
    // A join sent before the server has given this client its id would be lost, and the
    // objects registered after it would carry no owner.
    if (client->wsConnected && !client->clientId().empty() && gui.Button(kJoinButton)) {
      client->JoinRoom();
    }
    return;
  }
  gui.Text("Sala: " + client->currentRoom());
  gui.Text("Objetos: " + std::to_string(client->serverObjects.size()));
  // Only counted here, so the scene doesn't change in the middle of drawing; two clicks before the
  // next Update create two objects there.
  if (gui.Button(kAddButton)) ++pendingAdds_;
}

void RoomDebugOverlay::Update() {
  for (; pendingAdds_ > 0; --pendingAdds_) {
    AddObject();
  }
}

void RoomDebugOverlay::AddObject() {
  ClientServer* const client = ClientServer::instance;
  if (client == nullptr || !objectTemplate) return;
  engine::GameObject& object =
      engine::Instantiate(objectTemplate, engine::Vector3::Zero(), engine::Quaternion::Identity());
  // The template's index is what gets announced; other clients instantiate the entry at that
  // position of their own list.
  object.AddComponent<TransformSync>().Register(client->store.GetIndex(objectTemplate));
}

}  // namespace game
