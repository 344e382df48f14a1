#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {
class Image;
class RectTransform;
}  // namespace engine

namespace game {

// A police car's icon on the minimap: a light blinking red and blue, a turning spot, placed
// where the car is after everything has moved this frame.
class CopMarker : public engine::Component {
 public:
  engine::Ref<engine::RectTransform> rect;  // the icon on the minimap
  engine::Ref<engine::Image> indicator;     // blinks red, then blue, a second each
  engine::Ref<engine::Image> spot;          // turns half a turn per second
  engine::Ref<engine::Transform> target;    // the police car
  float time = 0.0F;                        // s the marker has run (scaled)

 protected:
  void LateUpdate() override;
};

}  // namespace game
