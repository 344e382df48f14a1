#pragma once

#include "engine/core/math/Vector3.h"
#include "engine/physics/Collider.h"

namespace engine {

// A capsule along one local axis; `height` is the full length including both caps.
class CapsuleCollider final : public Collider {
 public:
  enum class Direction { kX = 0, kY = 1, kZ = 2 };

  Vector3 center;       // local, m
  float radius = 0.5F;  // m, > 0
  float height = 2.0F;  // m, >= 0; below 2 × radius it is a sphere
  Direction direction = Direction::kY;
};

}  // namespace engine
