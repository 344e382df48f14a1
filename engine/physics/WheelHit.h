#pragma once

#include "engine/core/math/Vector3.h"

namespace engine {

class Collider;

// Where a grounded wheel touches the ground and how its tyre slips there.
struct WheelHit {
  Vector3 point;        // contact point, world, m
  Vector3 normal;       // ground normal, world, unit
  Vector3 forwardDir;   // rolling direction on the ground, world, unit
  Vector3 sidewaysDir;  // right of forwardDir on the ground, world, unit
  float force = 0.0F;   // suspension (normal) force, N
  // (tyre surface speed − ground speed along forwardDir) / max(|ground speed|, 1 m/s):
  // > 0 when spinning, < 0 when braking, −1 with the wheel locked.
  float forwardSlip = 0.0F;
  // Sideways speed of the contact patch / max(|patch speed|, 1 m/s), signed along
  // sidewaysDir: near 0 when rolling straight, near ±1 when sliding sideways.
  float sidewaysSlip = 0.0F;
  Collider* collider = nullptr;  // the ground that was hit
};

}  // namespace engine
