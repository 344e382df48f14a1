#pragma once

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/Selectable.h"

namespace engine {

// An on/off control: a click flips it; its check graphic is shown only while on.
class Toggle : public Selectable, public PointerClickHandler {
 public:
  Ref<Graphic>& graphic() { return graphic_; }
  Event<bool>& onValueChanged() { return onValueChanged_; }

  bool isOn() const { return isOn_; }
  // Raises onValueChanged when the value changes and `notify` is set.
  void SetIsOn(bool on, bool notify = true);

  void OnPointerClick(const PointerEventData& eventData) override;

 protected:
  void OnEnable() override;

 private:
  void ShowGraphic();

  Ref<Graphic> graphic_;
  bool isOn_ = true;
  Event<bool> onValueChanged_;
};

}  // namespace engine
