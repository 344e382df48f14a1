/*
 * On each Update, turns the icons towards the minimap camera's position; without a camera they
 * keep their rotation, and icons that are gone are skipped.
 */
#include "game/navigation/BillBoardIcones.h"

namespace game {

void BillBoardIcones::GirarIcones() {
  const engine::Transform* camera = cameraMinimapa.Get();
  if (camera == nullptr) return;
  const engine::Vector3 at = camera->position();
  for (const engine::Ref<engine::Transform>& icon : icones) {
    if (engine::Transform* t = icon.Get()) t->LookAt(at);
  }
}

void BillBoardIcones::Update() {
  GirarIcones();
}

}  // namespace game
