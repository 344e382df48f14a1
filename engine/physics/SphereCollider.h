#pragma once

#include "engine/core/math/Vector3.h"
#include "engine/physics/Collider.h"

namespace engine {

// A sphere, in the object's local space (radius scaled by the largest scale axis).
class SphereCollider final : public Collider {
 public:
  Vector3 center;       // local, m
  float radius = 0.5F;  // m, > 0
};

}  // namespace engine
