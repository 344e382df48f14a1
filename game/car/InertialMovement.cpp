/*
 * Each step adds acceleration below 100, then subtracts braking or inertia; the defaults net 5 per
 * second.
 */
#include "game/car/InertialMovement.h"

namespace game {

void InertialMovement::Update(float dt) {
  if (Velocity < 100.0F) Velocity += Acceleration * dt;
  if (Velocity > 0.0F) {
    Velocity -= (brakeForce > 0.0F ? brakeForce : Inertia) * dt;
  } else {
    Velocity = 0.0F;
    brakeForce = 0.0F;
  }
}

}  // namespace game
