/*
 * Polls the room client until it reports a refused room, then shows the notice, destroys the room
 * objects and counts down to hiding it. `shownFor_` holds the phase: negative while waiting,
 * otherwise the seconds shown.
 */
#include "game/net/RoomRefusedNotice.h"

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "game/net/ClientServer.h"

namespace game {

std::string RoomRefusedNotice::Notice(const std::string& room) {
  // The server names its rooms "Sala N": no "Sala Sala N".
  const bool named = room.rfind("Sala ", 0) == 0;
  // "Sala 3" stays as it is, while "Azul" becomes "Sala Azul".
  return (named ? room : "Sala " + room) + " cheia: dirigindo offline";
}

void RoomRefusedNotice::Update() {
  if (shownFor_ >= 0.0F) {
    // Unscaled time lets the notice run out even when game time is paused.
    shownFor_ += engine::Time::unscaledDeltaTime();
    if (shownFor_ >= noticeSeconds) {
      if (engine::GameObject* shown = panel.Get()) shown->SetActive(false);
      SetEnabled(false);
    }
    return;
  }
  const ClientServer* client = ClientServer::instance;
  if (client == nullptr) return;
  const std::string refused = client->refusedRoom();
  if (refused.empty()) return;
  // Leaving the negative range makes later updates take the countdown branch, so one refusal is
  // handled once.
  shownFor_ = 0.0F;
  if (engine::Text* text = label.Get()) text->text() = Notice(refused);
  if (engine::GameObject* shown = panel.Get()) shown->SetActive(true);
  for (const engine::Ref<engine::GameObject>& part : roomParts) {
    if (engine::GameObject* object = part.Get()) engine::Destroy(*object);
  }
}

}  // namespace game
