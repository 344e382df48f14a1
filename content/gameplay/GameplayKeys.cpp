/*
 * Turns key and pad presses into at most one action a frame on the full map or the pause panel.
 * The map comes first, and while open it uses up a pause press.
 */
#include "content/gameplay/GameplayKeys.h"

#include "engine/input/Input.h"
#include "engine/input/KeyBindings.h"
#include "game/gameplay/PauseUI.h"

namespace content {

void GameplayKeys::Update() {
  engine::GameObject* map = fullMap.Get();
  const bool paused = pause && pause->gameObject().activeSelf();
  const engine::KeyBindings& keys = engine::KeyBindings::Current();
  const bool mapPressed = keys.Down(engine::DriveAction::kMap) ||
                          engine::Input::GetPadButtonDown(engine::PadButton::kBack);
  const bool pausePressed = keys.Down(engine::DriveAction::kPause) ||
                            engine::Input::GetPadButtonDown(engine::PadButton::kStart);
  // A map press does nothing while paused; otherwise it ends the frame's work, so a pause press in
  // the same frame is dropped.
  if (map != nullptr && !paused && mapPressed) {
    map->SetActive(!map->activeSelf());
    return;
  }
  if (!pausePressed) return;
  if (map != nullptr && map->activeSelf()) {
    map->SetActive(false);
    return;
  }
  game::PauseUI* panel = pause.Get();
  if (panel == nullptr) return;
  if (paused) {
    panel->UnPause();
  } else {
    panel->Pause();
  }
}

}  // namespace content
