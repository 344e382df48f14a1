#pragma once

namespace engine {

// How a force or torque given to a Rigidbody is applied.
enum class ForceMode {
  kForce,           // N (or N·m), spread over the fixed step, scaled by mass
  kAcceleration,    // m/s² (or rad/s²), spread over the fixed step, mass ignored
  kImpulse,         // N·s (or N·m·s), applied at once, scaled by mass
  kVelocityChange,  // m/s (or rad/s), applied at once, mass ignored
};

}  // namespace engine
