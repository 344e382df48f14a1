/*
 * Recolours one material slot after checking the renderer, the slot's range and whether the slot
 * is filled, in that order.
 */
#include "game/car/PaintPart.h"

#include <stdexcept>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"

namespace game {

void PaintPart::SetColor(engine::Color c, std::string_view property) const {
  engine::MeshRenderer* renderer = mesh.Get();
  if (renderer == nullptr) throw std::out_of_range("Paint part without a renderer");
  // The renderer's own copies, so other cars sharing the asset keep their colour.
  const auto& slots = renderer->materials();
  // With 3 slots, 0 to 2 pass while -1 and 3 throw, before any material is touched.
  if (mat < 0 || static_cast<std::size_t>(mat) >= slots.size()) {
    throw std::out_of_range("Paint slot " + std::to_string(mat) + " is outside the " +
                            std::to_string(slots.size()) + " slots of " +
                            renderer->gameObject().name);
  }
  if (const auto& material = slots[static_cast<std::size_t>(mat)]) {
    material->SetColor(property, c);
  }
}

}  // namespace game
