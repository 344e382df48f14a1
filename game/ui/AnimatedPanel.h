#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/CanvasGroup.h"

namespace game {

// Base of the full-screen menu panels that MenuAnimations switches between.
class AnimatedPanel : public engine::Component {
 public:
  engine::Ref<engine::CanvasGroup> group;  // faded in and out
  bool keepHeader = false;                 // the header stays visible while this panel is current

  // Hides the panel; `afterDisable` (may be empty) runs once the panel is out of the way.
  // The base only runs it.
  virtual void Disable(std::function<void()> afterDisable);
  // Shows the panel. The base does nothing.
  virtual void Enable();

 protected:
  AnimatedPanel() = default;
};

}  // namespace game
