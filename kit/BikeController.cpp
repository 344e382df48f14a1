/*
 * Runs a bike's physics step: it pulls the input, checks the lean for a crash, moves the steering
 * towards its target, writes the wheel colliders and finally rights the body. A crash, whether
 * from lean, impact or a direct call, sets one flag that swaps the controls for default input and
 * skips the balancing until Reset clears it.
 */
#include "kit/BikeController.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/MathUtil.h"
#include "engine/core/math/Quaternion.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace kit {

engine::WheelCollider* BikeController::rearWheelCollider() const {
  const Wheel* rear = rearWheel.Get();
  return rear != nullptr ? rear->collider() : nullptr;
}

float BikeController::leanAngle() const {
  const engine::Vector3 forward = transform().forward();
  const engine::Vector3 worldUp = engine::Vector3::ProjectOnPlane(engine::Vector3::Up(), forward);
  // With the bike pointing straight up or down, world up has almost no part across the forward
  // axis, so the lean is undefined and reads as 0.
  if (worldUp.magnitude() < 1e-4F) return 0.0F;
  // Rolling right about forward carries the roof from world up towards the right.
  return -engine::Vector3::SignedAngle(worldUp, transform().up(), forward);
}

void BikeController::Crash() {
  if (crashed_) return;
  // Set before the event is raised, so a listener that calls Crash again returns at once.
  crashed_ = true;
  for (Wheel* wheel : {frontWheel.Get(), rearWheel.Get()}) {
    engine::WheelCollider* collider = wheel != nullptr ? wheel->collider() : nullptr;
    if (collider == nullptr) continue;
    // Cuts the drive now; after a collision the last torque would otherwise stay until the next
    // FixedUpdate.
    collider->motorTorque = 0.0F;
  }
  onCrash.Invoke();
}

void BikeController::Reset() {
  VehicleController::Reset();
  crashed_ = false;
  steerAngle_ = 0.0F;
}

void BikeController::OnCollisionEnter(const engine::Collision& collision) {
  if (collision.relativeVelocity.magnitude() >= crashImpactSpeed) Crash();
}

void BikeController::FixedUpdate() {
  PullInput();
  if (rigidbody() == nullptr) return;
  if (!crashed_ && std::fabs(leanAngle()) > crashAngle) Crash();
  const float dt = engine::Time::fixedDeltaTime();
  const VehicleInput controls = crashed_ ? VehicleInput{} : input();
  // At 120 degrees per second and a 0.02 s step the angle moves at most 2.4 degrees per step.
  steerAngle_ =
      engine::MoveTowards(steerAngle_, controls.steering * maxSteerAngle, steerSpeed * dt);
  if (engine::WheelCollider* front = frontWheel ? frontWheel->collider() : nullptr) {
    front->steerAngle = steerAngle_ * frontWheel->SteerPercent;
    front->brakeTorque =
        controls.throttle < 0.0F ? -controls.throttle * frontWheel->MaxBrakeTorque : 0.0F;
  }
  if (engine::WheelCollider* rear = rearWheelCollider()) {
    rear->motorTorque = controls.throttle > 0.0F ? controls.throttle * maxMotorTorque : 0.0F;
    float brake = controls.throttle < 0.0F ? -controls.throttle * rearWheel->MaxBrakeTorque : 0.0F;
    // The handbrake replaces the throttle's braking share with the full torque rather than adding
    // to it.
    if (controls.handbrake) brake = rearWheel->MaxBrakeTorque;
    rear->brakeTorque = brake;
  }
  if (!crashed_) Balance();
}

void BikeController::Balance() {
  engine::Rigidbody* body = rigidbody();
  engine::Transform& frame = transform();
  const engine::Vector3 forward = frame.forward();
  // The roll is taken out of the pose directly rather than fought with torques: the tyres'
  // side forces act far below the rider on a light frame and would out-muscle any torque of
  // sane size at the fixed step. Heading and pitch are kept.
  const float share = engine::Clamp01(balanceRate * engine::Time::fixedDeltaTime());
  const engine::Quaternion upright =
      engine::Quaternion::LookRotation(forward, engine::Vector3::Up());
  // With balanceRate 25 and a 0.02 s step the share is 0.5, so each step halves the remaining
  // lean; the clamp keeps higher rates from overshooting.
  frame.SetRotation(engine::Quaternion::Slerp(frame.rotation(), upright, share));
  const engine::Vector3 spin = body->angularVelocity();
  // Takes the same share out of the spin about the forward axis only, leaving the turning and
  // pitching rates alone.
  body->SetAngularVelocity(spin - forward * (engine::Vector3::Dot(spin, forward) * share));
}

}  // namespace kit
