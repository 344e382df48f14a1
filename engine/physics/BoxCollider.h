#pragma once

#include "engine/core/math/Vector3.h"
#include "engine/physics/Collider.h"

namespace engine {

// A box, in the object's local space (scaled by the transform).
class BoxCollider final : public Collider {
 public:
  Vector3 center;                 // local, m
  Vector3 size = Vector3::One();  // local, m, every side > 0
};

}  // namespace engine
