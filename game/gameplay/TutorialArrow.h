#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Vector3.h"

namespace engine {
class RectTransform;
}

namespace game {

// The tutorial's hint arrow: pulses, and points toward the middle of the screen from the
// quarter it is in.
class TutorialArrow : public engine::Component {
 public:
  engine::Ref<engine::RectTransform> rect;    // the arrow
  engine::Ref<engine::RectTransform> center;  // whose local position the arrow takes
  engine::Vector3 angles;                     // degrees, the arrow's rotation
  bool bottom = false;                        // the arrow is in the lower half

  static constexpr float kPulseScale = 1.5F;
  static constexpr float kPulseSeconds = 1.0F;

 protected:
  void Start() override;
  void Update() override;
};

}  // namespace game
