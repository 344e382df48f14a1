#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Vector2.h"
#include "engine/ui/RectTransform.h"

namespace game {

// Sizes a panel to its first child on the chosen axes, within a minimum and the screen.
class ChildFitSize : public engine::Component {
 public:
  bool fitHeight = false;
  bool fitWidth = false;
  engine::Ref<engine::RectTransform> rect;   // empty = this object's
  engine::Ref<engine::RectTransform> child;  // empty = the first child's
  engine::Vector2 min;                       // pixels: minimum width and height

  void Fit();
  // The size last applied.
  engine::Vector2 sizes() const { return sizes_; }

 protected:
  void Update() override;

 private:
  engine::Vector2 sizes_;
};

}  // namespace game
