#pragma once

#include "engine/physics/internal/BulletState.h"

namespace engine {

class PhysicsWorld;
class WheelCollider;

// The wheel model, run for each body with wheels before the simulation step: ray-cast
// suspension for every wheel first (so each knows its share of the load), then spin and tyre
// forces. Forces act during the step that follows.
class WheelSolver {
 public:
  static void Step(PhysicsWorld& world, physics_detail::BodyState& body, float dt);
  // Puts invalid fields back to their last valid values, with an error line.
  static void Validate(WheelCollider& wheel);
};

}  // namespace engine
