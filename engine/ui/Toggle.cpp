/*
 * Keeps the check graphic's enabled state equal to the value: SetIsOn updates it before listeners
 * run, and OnEnable applies it again when the control is shown.
 */
#include "engine/ui/Toggle.h"

namespace engine {

void Toggle::SetIsOn(bool on, bool notify) {
  if (on == isOn_) return;
  isOn_ = on;
  ShowGraphic();
  if (notify) onValueChanged_.Invoke(isOn_);
}

void Toggle::OnPointerClick(const PointerEventData& eventData) {
  if (eventData.button != 0 || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  ShowGraphic();
}

void Toggle::ShowGraphic() {
  if (Graphic* g = graphic_.Get()) g->SetEnabled(isOn_);
}

}  // namespace engine
