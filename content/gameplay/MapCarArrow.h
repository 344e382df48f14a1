#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class RectTransform;
}

namespace content {

// The player's arrow on the full map (north up): after every per-frame update it takes the
// place and the heading of the scene's player car, in the minimap's map units.
class MapCarArrow : public engine::Component {
 public:
  engine::Ref<engine::RectTransform> arrow;  // on the full map's icon layer

 protected:
  void LateUpdate() override;
};

}  // namespace content
