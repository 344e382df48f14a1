#pragma once

#include <functional>

#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/AnimatedPanel.h"

namespace game {

// A panel that fades in and out over 0.5 s from whatever opacity it has (the header).
class TopPanel : public AnimatedPanel {
 public:
  engine::Ref<engine::RectTransform> content;  // layout only

  static constexpr float kFadeSeconds = 0.5F;

  void Enable() override;
  // `afterDisable` runs once, when the fade has ended and the panel is hidden, the same
  // moment as a MainPanel's.
  void Disable(std::function<void()> afterDisable) override;
};

}  // namespace game
