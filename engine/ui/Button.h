#pragma once

#include "engine/core/Event.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/Selectable.h"

namespace engine {

// A control that raises onClick when the pointer is pressed and released over it.
class Button : public Selectable, public PointerClickHandler {
 public:
  Event<>& onClick() { return onClick_; }

  // Clicks as the pointer would, if interactable.
  void Click();
  void OnPointerClick(const PointerEventData& eventData) override;

 private:
  Event<> onClick_;
};

}  // namespace engine
