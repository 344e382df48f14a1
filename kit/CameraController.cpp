/*
 * Places a chase camera behind a vehicle: Initialize jumps straight there, and each LateUpdate
 * eases towards that point and then turns to face the vehicle from the new position.
 */
#include "kit/CameraController.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/MathUtil.h"
#include "kit/VehicleController.h"

namespace kit {

bool CameraController::Initialize(engine::Ref<VehicleController> target) {
  const bool ok = PlayerInitializer::Initialize(target);
  // Tests the vehicle rather than the base result, so the camera is placed whenever one is set.
  if (vehicle) {
    transform().SetPosition(DesiredPosition());
    LookAtVehicle();
  }
  return ok;
}

engine::Vector3 CameraController::DesiredPosition() const {
  const VehicleController* followed = vehicle.Get();
  if (followed == nullptr) return transform().position();
  const engine::Transform& frame = followed->transform();
  engine::Vector3 back = -frame.forward();
  // Flattened so that the vehicle's pitch doesn't raise or lower the camera; a vehicle pointing
  // straight up or down falls back to world back.
  back.y = 0.0F;
  back = back.magnitude() > 1e-3F ? back.normalized() : engine::Vector3::Back();
  return frame.position() + back * distance + engine::Vector3::Up() * height;
}

void CameraController::LookAtVehicle() {
  const VehicleController* followed = vehicle.Get();
  if (followed == nullptr) return;
  transform().LookAt(followed->transform().position() + engine::Vector3::Up() * lookHeight);
}

void CameraController::LateUpdate() {
  if (!vehicle) return;
  // Frame-rate independent easing towards the point behind the vehicle.
  const float t = 1.0F - std::exp(-followRate * engine::Time::deltaTime());
  // At followRate 6 and a 1/60 s frame, t is 1 − e^−0.1, about 0.095.
  transform().SetPosition(engine::Vector3::Lerp(transform().position(), DesiredPosition(), t));
  LookAtVehicle();
}

}  // namespace kit
