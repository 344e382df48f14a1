/*
 * Runs the panel's fades on its canvas group, with the object active for the whole of either one.
 */
#include "game/ui/MainPanel.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"

namespace game {

void MainPanel::Enable() {
  engine::CanvasGroup& fade = *group;
  // Cleared before activation so that the panel doesn't appear at its old opacity.
  fade.alpha() = 0.0F;
  gameObject().SetActive(true);
  engine::Tweens::Fade(*this, fade, 1.0F, kFadeSeconds);
}

void MainPanel::Disable(std::function<void()> afterDisable) {
  engine::Tweens::Fade(*this, *group, 0.0F, kFadeSeconds)
      .OnComplete([this, after = std::move(afterDisable)]() mutable {
        // Hiding comes before the base call that receives the callback.
        gameObject().SetActive(false);
        AnimatedPanel::Disable(std::move(after));
      });
}

}  // namespace game
