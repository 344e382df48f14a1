/*
 * Toggles the pause panel from the pause key or the pad's Start button, reading the panel object's
 * own active state to choose between Pause and UnPause instead of keeping a flag.
 */
#include "content/testdrive/PauseOnKey.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/input/KeyBindings.h"
#include "game/gameplay/PauseUI.h"

namespace content {

void PauseOnKey::Update() {
  if (!engine::KeyBindings::Current().Down(engine::DriveAction::kPause) &&
      !engine::Input::GetPadButtonDown(engine::PadButton::kStart)) {
    return;
  }
  game::PauseUI* panel = pause.Get();
  if (panel == nullptr) return;
  if (panel->gameObject().activeSelf()) {
    panel->UnPause();
  } else {
    panel->Pause();
  }
}

}  // namespace content
