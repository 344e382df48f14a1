#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

bool Selectable::IsInteractable() const {
  return interactable_ && CanvasGroup::InteractionAllowedAt(gameObject());
}

SelectionState Selectable::currentState() const {
  if (!IsInteractable()) return SelectionState::kDisabled;
  if (isPressed()) return SelectionState::kPressed;
  if (isHighlighted()) return SelectionState::kHighlighted;
  return SelectionState::kNormal;
}

// Where the pointer is stays known while the control is not interactable, so it lights up
// correctly once it is again; until then its state shows nothing of the pointer.
void Selectable::OnPointerEnter(const PointerEventData& /*eventData*/) {
  pointerInside_ = true;
}

void Selectable::OnPointerExit(const PointerEventData& /*eventData*/) {
  pointerInside_ = false;
}

void Selectable::OnPointerDown(const PointerEventData& eventData) {
  if (!IsInteractable() || eventData.button != 0) return;
  pointerDown_ = true;
}

void Selectable::OnPointerUp(const PointerEventData& eventData) {
  if (eventData.button != 0) return;
  pointerDown_ = false;
}

void Selectable::OnSelect() {
  selected_ = true;
}

void Selectable::OnDeselect() {
  selected_ = false;
}

void Selectable::OnEnable() {
  pointerInside_ = false;
  pointerDown_ = false;
}

void Selectable::OnDisable() {
  pointerInside_ = false;
  pointerDown_ = false;
  selected_ = false;
}

}  // namespace engine
