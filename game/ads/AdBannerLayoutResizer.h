#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Vector2.h"
#include "engine/ui/RectTransform.h"

namespace game {

// Moves a panel's top edge down, below the top banner.
class AdBannerLayoutResizer : public engine::Component {
 public:
  static constexpr float kBannerRoom = 70.0F;

  engine::Ref<engine::RectTransform> rectTransform;
  engine::Vector2 offset;  // the upper-right offset applied

 protected:
  void Start() override;
};

}  // namespace game
