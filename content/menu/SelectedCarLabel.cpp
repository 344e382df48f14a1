/*
 * Rewrites the button's text on each update from the saved car and the one shown.
 */
#include "content/menu/SelectedCarLabel.h"

#include "engine/core/Prefs.h"
#include "engine/ui/Text.h"
#include "game/store/StoreUI.h"

namespace content::menu {

void SelectedCarLabel::Update() {
  const game::StoreUI* shown = store.Get();
  engine::Text* text = label.Get();
  if (shown == nullptr || text == nullptr) return;
  // With nothing saved, car 0 counts as selected.
  const bool driven = engine::Prefs::GetInt("SelectedCar", 0) == shown->currentIndex;
  text->text() = driven ? kSelected : kSelect;
}

}  // namespace content::menu
