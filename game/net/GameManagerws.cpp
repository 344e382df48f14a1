/*
 * Polls the form each frame and counts characters rather than bytes, so "São" already passes.
 */
#include "game/net/GameManagerws.h"

#include "engine/ui/Utf8.h"

namespace game {

void GameManagerws::Update() {
  if (!inputSala || !btnConectar) return;
  btnConectar->interactable() = engine::Utf8Length(inputSala->text()) >= kMinNameLength;
}

}  // namespace game
