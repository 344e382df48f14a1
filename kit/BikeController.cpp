#include "kit/BikeController.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/math/MathUtil.h"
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
  if (worldUp.magnitude() < 1e-4F) return 0.0F;
  // Rolling right about forward carries the roof from world up towards the right.
  return -engine::Vector3::SignedAngle(worldUp, transform().up(), forward);
}

void BikeController::Crash() {
  if (crashed_) return;
  crashed_ = true;
  for (Wheel* wheel : {frontWheel.Get(), rearWheel.Get()}) {
    engine::WheelCollider* collider = wheel != nullptr ? wheel->collider() : nullptr;
    if (collider == nullptr) continue;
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
    if (controls.handbrake) brake = rearWheel->MaxBrakeTorque;
    rear->brakeTorque = brake;
  }
  if (!crashed_) Balance();
}

void BikeController::Balance() {
  engine::Rigidbody* body = rigidbody();
  const engine::Vector3 forward = transform().forward();
  const float lean = leanAngle() * engine::kDeg2Rad;
  const float rollRate = engine::Vector3::Dot(body->angularVelocity(), forward);
  // A positive torque about forward rolls to the left in this left-handed frame.
  const float correction = lean * balanceStiffness - rollRate * balanceDamping;
  body->AddTorque(forward * correction, engine::ForceMode::kAcceleration);
}

}  // namespace kit
