/*
 * Passes the save manager's load-problem texts to the popup; a popup already gone by then is
 * skipped, and the text goes unshown.
 */
#include "game/store/SaveProblemPopup.h"

#include <string>

#include "engine/core/Ref.h"
#include "game/data/SaveManager.h"
#include "game/store/Aviso.h"

namespace game {

void ShowSaveProblemsIn(SaveManager& save, Aviso& aviso) {
  const engine::Ref<Aviso> popup(aviso);
  save.onLoadProblem.AddListener(aviso, [popup](const std::string& text) {
    if (Aviso* shown = popup.Get())
      shown->Show(
          text, [] {}, nullptr);
  });
}

}  // namespace game
