/*
 * The base has no animation, so the callback runs before Disable returns.
 */
#include "game/ui/AnimatedPanel.h"

namespace game {

void AnimatedPanel::Disable(std::function<void()> afterDisable) {
  if (afterDisable) afterDisable();
}

void AnimatedPanel::Enable() {}

}  // namespace game
