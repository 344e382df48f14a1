/*
 * Sets the panel's top offset to -70 once at start, keeping its right offset.
 */
#include "game/ads/AdBannerLayoutResizer.h"

namespace game {

void AdBannerLayoutResizer::Start() {
  if (!rectTransform) return;
  offset = engine::Vector2{rectTransform->offsetMax().x, -kBannerRoom};
  rectTransform->SetOffsetMax(offset);
}

}  // namespace game
