#pragma once

#include <functional>

#include "game/ui/AnimatedPanel.h"

namespace game {

// A menu panel that fades in from nothing and out over 0.25 s.
class MainPanel : public AnimatedPanel {
 public:
  static constexpr float kFadeSeconds = 0.25F;

  void Enable() override;
  // The panel is hidden when its fade ends, and then `afterDisable` runs, so an action that
  // shows this same panel again leaves it visible.
  void Disable(std::function<void()> afterDisable) override;
};

}  // namespace game
