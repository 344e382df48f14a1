/*
 * Raises onClick for pointer clicks with button 0 and for direct Click calls, provided the control
 * is active, enabled and interactable.
 */
#include "engine/ui/Button.h"

namespace engine {

void Button::Click() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  onClick_.Invoke();
}

void Button::OnPointerClick(const PointerEventData& eventData) {
  if (eventData.button != 0) return;
  Click();
}

}  // namespace engine
