#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}

namespace game {

// The orbiting body of a virtual camera: keeps it on a circle around a target, at an angle
// about the vertical axis given by its horizontal axis value, looking at the target.
class OrbitalTransposer : public engine::Component {
 public:
  engine::Ref<engine::Transform> follow;  // the orbited target
  float radius = 6.0F;                    // m from the target, horizontally
  float height = 2.0F;                    // m above it
  float lookHeight = 0.5F;                // m above the target the camera looks at
  float xAxisValue = 0.0F;                // degrees about the vertical axis; 0 is behind

  // Puts `camera` on the orbit (the virtual camera calls it before handing on its pose).
  void Place(engine::Transform& camera) const;
};

}  // namespace game
