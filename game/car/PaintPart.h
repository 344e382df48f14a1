#pragma once

#include <string_view>

#include "engine/core/Ref.h"
#include "engine/core/math/Color.h"
#include "engine/render/MeshRenderer.h"

namespace game {

// One paintable material slot of a car: a renderer and the index of the slot on it.
struct PaintPart {
  engine::Ref<engine::MeshRenderer> mesh;
  int mat = 0;

  PaintPart() = default;
  PaintPart(engine::MeshRenderer& renderer, int index) : mesh(renderer), mat(index) {}

  // Sets colour property `property` of the renderer's own material in slot `mat`; an empty
  // slot is skipped. Throws std::out_of_range for a slot the renderer does not have, or a
  // renderer that is gone.
  void SetColor(engine::Color c, std::string_view property) const;
};

}  // namespace game
