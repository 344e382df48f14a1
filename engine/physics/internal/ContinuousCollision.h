#pragma once

#include <memory>
#include <vector>

#include "engine/physics/internal/BulletState.h"

namespace engine::physics_detail {

// Continuous collision for fast bodies. A fixed step of 0.02 s moves a car at 200 km/h over a
// metre: two cars meeting head-on would start the next step deep inside each other, and the
// solver then pushes them apart along the shallowest axis (often up or through). After each
// step every body that moved far relative to something near it has its convex pieces swept
// along that relative motion; a body that would have hit something is put back to where it
// first touched (a centimetre past it), keeping its velocity, so the next step meets the
// contact at the surface with the full closing speed (and collision callbacks see the true
// impact).
class ContinuousCollision {
 public:
  // Remembers where the bodies are before the step.
  static void BeforeStep(const std::vector<std::unique_ptr<BodyState>>& bodies);
  // Sweeps what moved fast and puts back what hit something.
  static void AfterStep(const std::vector<std::unique_ptr<BodyState>>& bodies,
                        btBroadphaseInterface& broadphase, btOverlapFilterCallback& filter);
};

}  // namespace engine::physics_detail
