#pragma once

namespace game {

// A value that rises at `Acceleration` (up to 100) and falls at `Inertia`, or at `brakeForce`
// while that is above 0. The wheelie's angle in degrees is its `Velocity`.
struct InertialMovement {
  float Velocity = 0.0F;       // the value (degrees for the wheelie)
  float Acceleration = 10.0F;  // rise per second
  float brakeForce = 0.0F;     // fall per second in place of Inertia while above 0
  float Inertia = 5.0F;        // fall per second

  // One step of dt seconds. At or below 0 the value rests at 0 and the brake force clears.
  void Update(float dt);
};

}  // namespace game
