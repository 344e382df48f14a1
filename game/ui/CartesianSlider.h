#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Vector2.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectTransform.h"

namespace game {

// A plain two-axis drag pad: dragging puts the handle under the pointer (kept inside the
// container) and `inversed` holds where it stands, 0..1 on each axis from the bottom left.
// Readers poll it; it calls nobody.
class CartesianSlider : public engine::Component, public engine::DragHandler {
 public:
  engine::Ref<engine::RectTransform> container;
  engine::Ref<engine::RectTransform> handle;
  engine::Vector2 inversed;  // 0..1 each

  void OnDrag(const engine::PointerEventData& eventData) override;

 protected:
  void OnEnable() override;

 private:
  engine::Vector2 limits_;  // half the container's size, taken when shown
};

}  // namespace game
