/*
 * Applies the offsets to the pivot on every update, but sets the position only once, at start.
 */
#include "game/ui/MenuPanel.h"

#include "engine/core/math/Vector3.h"

namespace game {

void MenuPanel::ApplyPivot() {
  // An offset of 1 gives a pivot of 2, and -1 gives -1.
  ofs_ = {offsetX * 1.5F + 0.5F, offsetY * 1.5F + 0.5F};
  if (engine::RectTransform* r = rect.Get()) r->SetPivot(ofs_);
}

void MenuPanel::Start() {
  ApplyPivot();
  if (engine::RectTransform* r = rect.Get()) r->SetPosition(engine::Vector3{ofs_.x, ofs_.y, 0.0F});
}

void MenuPanel::Update() {
  ApplyPivot();
}

}  // namespace game
