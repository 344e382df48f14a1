#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandlers.h"

namespace engine {

enum class SelectionState { kNormal, kHighlighted, kPressed, kDisabled };

// Base of the UI controls: tracks the pointer over it and pressed on it while it is
// interactable (its own flag and every canvas group above it). Subclasses extend the creation
// step, OnEnable (shown) and the pointer hooks; call the base version first.
class Selectable : public Component,
                   public PointerEnterHandler,
                   public PointerExitHandler,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public SelectHandler {
 public:
  bool& interactable() { return interactable_; }
  // The graphic the control tints to show its state (the renderer reads currentState()).
  Ref<Graphic>& targetGraphic() { return targetGraphic_; }

  // Interactable itself and allowed by the canvas groups above it.
  bool IsInteractable() const;
  bool isPointerInside() const { return pointerInside_; }
  bool isPointerDown() const { return pointerDown_; }
  bool isHighlighted() const { return IsInteractable() && pointerInside_ && !pointerDown_; }
  bool isPressed() const { return IsInteractable() && pointerInside_ && pointerDown_; }
  bool isSelected() const { return selected_; }
  SelectionState currentState() const;

  // A control that is not interactable shows no highlight or press and cannot be pressed.
  void OnPointerEnter(const PointerEventData& eventData) override;
  void OnPointerExit(const PointerEventData& eventData) override;
  void OnPointerDown(const PointerEventData& eventData) override;
  void OnPointerUp(const PointerEventData& eventData) override;
  void OnSelect() override;
  void OnDeselect() override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool interactable_ = true;
  Ref<Graphic> targetGraphic_;
  bool pointerInside_ = false;
  bool pointerDown_ = false;
  bool selected_ = false;
};

}  // namespace engine
