/*
 * Turns rear-wheel drive torque into the pitch of the pivot that carries the visual model. Each
 * Update first re-seats the pivot, then advances `movement`, and then OnWheelie shows the
 * resulting angle and sets the inertia and acceleration that the next frame's step will use. A
 * crash acts through the same movement by setting its brake force.
 */
#include "game/car/Whellie.h"

#include "engine/core/Time.h"
#include "engine/core/math/MathUtil.h"
#include "engine/input/Input.h"
#include "engine/physics/ForceMode.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace game {

namespace {
constexpr float kFullTorque = 1000.0F;  // N·m of rear-wheel drive that counts as full throttle
}  // namespace

void Whellie::Start() {
  if (kit::BikeController* bike = bikeController.Get()) {
    bike->onCrash.AddListener(*this, [this] { movement.brakeForce = kCrashBrake; });
  }
}

void Whellie::Update() {
  OnPivot();
  if (engine::Input::GetKeyDown(engine::KeyCode::kE)) {
    if (kit::BikeController* bike = bikeController.Get()) bike->Crash();
  }
  const float dt = engine::Time::deltaTime();
  movement.Update(dt);
  OnWheelie(dt);
}

// Shares `eul` with OnWheelie, which overwrites the pitch on each Update.
void Whellie::WheelieForce(float target) {
  if (eul.x < 0.0F) {
    eul.x = 0.0F;
  } else {
    eul.x = engine::LerpAngle(eul.x, target, engine::Time::deltaTime() * 50.0F);
  }
  if (pivotPoint) pivotPoint->SetLocalEulerAngles(eul);
}

void Whellie::OnPivot() {
  kit::BikeController* bike = bikeController.Get();
  engine::Transform* pivot = pivotPoint.Get();
  if (bike == nullptr || pivot == nullptr) return;
  engine::Transform& root = bike->transform().root();
  if (pivot->parent() != &root) pivot->SetParent(&root);
  if (bike->rearWheel) pivot->SetPosition(bike->rearWheel->transform().position());
  if (view && view->parent() != pivot) view->SetParent(pivot);
}

void Whellie::OnWheelie(float dt) {
  kit::BikeController* bike = bikeController.Get();
  const engine::WheelCollider* rear = bike != nullptr ? bike->rearWheelCollider() : nullptr;
  const float torque = rear != nullptr ? rear->motorTorque : 0.0F;
  // A torque of 500 aims at 0.5; from 0, a frame of 0.02 s moves a tenth of the way, to 0.05. The
  // clamp holds the smoothed share in 0..1 when torque is negative or above kFullTorque.
  currentTorque = engine::Clamp01(engine::Lerp(currentTorque, torque / kFullTorque, dt * 5.0F));
  movement.Inertia = (1.0F - currentTorque) * 100.0F;
  movement.Acceleration =
      engine::Lerp(movement.Acceleration, currentTorque * rotationSpeed, dt * 5.0F);
  damping = movement.Velocity;
  if (damping > 0.0F) {
    impulse = false;
    // A rise of 30 degrees is stored as 330, the same rotation as -30.
    eul.x = 360.0F - damping;
  } else {
    if (!impulse) {
      engine::Rigidbody* body = bike != nullptr ? bike->rigidbody() : nullptr;
      if (body != nullptr) {
        body->AddTorque(bike->transform().right() * kLandingKick, engine::ForceMode::kImpulse);
      }
      // Stays set until the angle is above 0 again, so further frames on the ground do not repeat
      // the kick.
      impulse = true;
    }
    eul.x = 360.0F;
  }
  if (pivotPoint) pivotPoint->SetLocalEulerAngles(eul);
}

}  // namespace game
