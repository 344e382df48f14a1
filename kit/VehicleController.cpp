/*
 * Gives vehicles their speed readings, a reset to upright and the controls for each physics step.
 * PullInput picks the source, an active AI driver before the player's model, and passes the result
 * through Sanitised. OnEnable may take the body out of the simulation, and Start or the first
 * PullInput, whichever comes first, puts it back.
 */
#include "kit/VehicleController.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/math/MathUtil.h"
#include "engine/core/math/Quaternion.h"
#include "engine/physics/Rigidbody.h"
#include "kit/AIDriver.h"
#include "kit/InputModel.h"

namespace kit {

namespace {
// Below this speed (m/s) the velocity has no meaningful direction.
constexpr float kStandingSpeed = 0.05F;

}  // namespace

engine::Rigidbody* VehicleController::rigidbody() const {
  // An empty reference is looked up again at each call, so a body added later is still found.
  if (rigidbody_.Get() == nullptr) rigidbody_.Reset(GetComponent<engine::Rigidbody>());
  return rigidbody_.Get();
}

float VehicleController::currentSpeed() const {
  const engine::Rigidbody* body = rigidbody();
  return body != nullptr ? body->velocity().magnitude() : 0.0F;
}

float VehicleController::speedPerHour() const {
  return SpeedPerHour(currentSpeed(), speedUnit);
}

float VehicleController::velocityAngle() const {
  const engine::Rigidbody* body = rigidbody();
  if (body == nullptr) return 0.0F;
  const engine::Vector3 up = transform().up();
  // Motion along the vehicle's own up axis is dropped first, so a purely vertical bounce on level
  // ground reads as 0.
  const engine::Vector3 flat = engine::Vector3::ProjectOnPlane(body->velocity(), up);
  if (flat.magnitude() < kStandingSpeed) return 0.0F;
  return engine::Vector3::SignedAngle(transform().forward(), flat, up);
}

engine::Bounds VehicleController::bounds() const {
  if (const engine::Rigidbody* body = rigidbody()) return body->bounds();
  return engine::Bounds{transform().position(), engine::Vector3::Zero()};
}

void VehicleController::Reset() {
  engine::Vector3 forward = transform().forward();
  // Standing on its nose or tail the forward axis is vertical; the roof then points along
  // the heading (backwards when nose up).
  if (forward.x * forward.x + forward.z * forward.z < 1e-4F) {
    // The limit of 1e-4 is a horizontal length of 0.01, about 0.6 degrees from vertical.
    forward = transform().up() * (forward.y > 0.0F ? -1.0F : 1.0F);
  }
  // The heading is 0 along +Z and 90 degrees along +X.
  const float heading = std::atan2(forward.x, forward.z) * engine::kRad2Deg;
  const engine::Vector3 position = transform().position() + engine::Vector3::Up() * resetHeight;
  const engine::Quaternion upright = engine::Quaternion::Euler(0.0F, heading, 0.0F);
  if (engine::Rigidbody* body = rigidbody()) {
    // Both velocities are cleared, or the old motion would carry on from the new pose.
    body->SetVelocity(engine::Vector3::Zero());
    body->SetAngularVelocity(engine::Vector3::Zero());
  }
  transform().SetPositionAndRotation(position, upright);
  input_ = VehicleInput{};
}

void VehicleController::SetAIDriver(AIDriver* driver) {
  driver_.Reset(driver);
}

void VehicleController::OnEnable() {
  engine::Rigidbody* body = rigidbody();
  // A body that is already out of the simulation is not claimed, so ReleaseBody will not switch on
  // one that something else had switched off.
  if (body == nullptr || holdingBody_ || !body->simulated || stepped_) return;
  body->simulated = false;
  holdingBody_ = true;
}

void VehicleController::Start() {
  ReleaseBody();
}

void VehicleController::ReleaseBody() {
  stepped_ = true;
  if (!holdingBody_) return;
  holdingBody_ = false;
  if (engine::Rigidbody* body = rigidbody()) body->simulated = true;
}

void VehicleController::PullInput() {
  ReleaseBody();
  if (const AIDriver* driver = driver_.Get(); driver != nullptr && driver->isActiveAndEnabled()) {
    // A disabled driver is passed over and the player's model may take its place. With neither
    // source, the values of the last step stay in force.
    input_ = driver->Outputs();
  } else if (playerControlled) {
    input_ = InputModel::player();
  }
  // Code may write input() directly, so every source goes through the same check.
  input_ = Sanitised(input_);
}

VehicleInput VehicleController::Sanitised(VehicleInput in) {
  // NaN passes a clamp untouched and would steer past the lock or pick reverse.
  const bool finite = std::isfinite(in.steering) && std::isfinite(in.throttle);
  if (!finite) {
    if (!nonFiniteLogged_) {
      nonFiniteLogged_ = true;
      // Logged before the values are replaced, so the message shows what really arrived.
      engine::Log::Error(fmt::format(
          "Vehicle '{}': non-finite controls (steering {}, throttle {}) are treated as 0",
          vehicleName.empty() ? gameObject().name : vehicleName, in.steering, in.throttle));
    }
    // Only the bad axis is zeroed: steering NaN with throttle 0.5 becomes 0 and 0.5. Infinity also
    // becomes 0, not full lock.
    if (!std::isfinite(in.steering)) in.steering = 0.0F;
    if (!std::isfinite(in.throttle)) in.throttle = 0.0F;
  }
  in.steering = engine::Clamp(in.steering, -1.0F, 1.0F);
  in.throttle = engine::Clamp(in.throttle, -1.0F, 1.0F);
  return in;
}

}  // namespace kit
