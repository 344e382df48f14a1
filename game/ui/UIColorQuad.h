#pragma once

#include "engine/ui/Graphic.h"

namespace game {

// The saturation-brightness square of the colour picker: white at the top left, the graphic's
// colour (the pure hue) at the top right, black along the bottom; the colours blend across
// its two triangles.
class UIColorQuad : public engine::Graphic {
 protected:
  void OnPopulateMesh(engine::UiMesh& mesh) override;
};

}  // namespace game
