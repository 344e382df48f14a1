#pragma once

#include "engine/core/math/Color.h"
#include "engine/ui/Graphic.h"

namespace game {

// A rectangle filled with a vertical gradient: the graphic's colour at the bottom edge,
// secondaryColor at the top.
class GradientPanel : public engine::Graphic {
 public:
  engine::Color secondaryColor = engine::Color::Black();

 protected:
  void OnPopulateMesh(engine::UiMesh& mesh) override;
};

}  // namespace game
