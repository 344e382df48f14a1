#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Vector2.h"
#include "engine/ui/RectTransform.h"

namespace game {

// Slides a panel by moving its pivot: an offset of 1 moves the pivot 1.5 panel sizes.
class MenuPanel : public engine::Component {
 public:
  engine::Ref<engine::RectTransform> rect;
  float offsetX = 0.0F;  // panel sizes
  float offsetY = 0.0F;  // panel sizes

  // The pivot the offsets give: (offsetX, offsetY) × 1.5 + (0.5, 0.5).
  engine::Vector2 ofs() const { return ofs_; }

 protected:
  void Start() override;
  void Update() override;

 private:
  void ApplyPivot();

  engine::Vector2 ofs_{0.5F, 0.5F};
};

}  // namespace game
