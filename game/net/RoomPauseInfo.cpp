/*
 * Rebuilds the pause panel's room text every frame from the room client and the remote cars, so
 * joins and departures show without any notification.
 */
#include "game/net/RoomPauseInfo.h"

#include "engine/ui/Text.h"
#include "game/net/CarSync.h"
#include "game/net/ClientServer.h"
#include "game/net/RemoteCarsView.h"

namespace game {

std::string RoomPauseInfo::Describe() const {
  const ClientServer* client = ClientServer::instance;
  if (client == nullptr || !client->inRoom) return "Conectando à sala...";
  std::string players = ownName;
  for (const CarSync* car : RemoteCarsView::RemoteCars()) {
    // A car with no login name yet is listed by its owner instead.
    players += ", " + (car->loginName.empty() ? car->owner : car->loginName);
  }
  return "Sala: " + client->currentRoom() + "\nJogadores: " + players;
}

void RoomPauseInfo::Update() {
  if (engine::Text* text = label.Get()) text->text() = Describe();
}

}  // namespace game
