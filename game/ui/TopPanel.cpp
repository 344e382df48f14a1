/*
 * Activates the object before fading it in, and on the way out waits for the fade to end before
 * deactivating it.
 */
#include "game/ui/TopPanel.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"

namespace game {

void TopPanel::Enable() {
  AnimatedPanel::Enable();
  gameObject().SetActive(true);
  engine::Tweens::Fade(*this, *group, 1.0F, kFadeSeconds);
}

void TopPanel::Disable(std::function<void()> afterDisable) {
  engine::Tweens::Fade(*this, *group, 0.0F, kFadeSeconds)
      .OnComplete([this, after = std::move(afterDisable)]() mutable {
        gameObject().SetActive(false);
        // The callback is handed on by move, which is why the lambda is mutable.
        AnimatedPanel::Disable(std::move(after));
      });
}

}  // namespace game
