/*
 * Forwards a press to the current MenuUI, whose Click handles a null clip.
 */
#include "game/ui/MenuClickSound.h"

#include "game/ui/MenuUI.h"

namespace game {

void MenuClickSound::OnPointerDown(const engine::PointerEventData& /*eventData*/) {
  if (MenuUI* menu = MenuUI::instance()) menu->Click(customClip);
}

}  // namespace game
