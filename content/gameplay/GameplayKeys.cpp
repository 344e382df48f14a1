/*
 * Polls two keys each frame and acts on at most one, with the open map taking Esc before the pause
 * panel does.
 */
#include "content/gameplay/GameplayKeys.h"

#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "game/gameplay/PauseUI.h"

namespace content {

void GameplayKeys::Update() {
  engine::GameObject* map = fullMap.Get();
  // The panel's own active flag is the paused state, so pausing by other means is seen here too.
  const bool paused = pause && pause->gameObject().activeSelf();
  if (map != nullptr && !paused && engine::Input::GetKeyDown(engine::KeyCode::kM)) {
    map->SetActive(!map->activeSelf());
    return;
  }
  if (!engine::Input::GetKeyDown(engine::KeyCode::kEscape)) return;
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
