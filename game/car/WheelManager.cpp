/*
 * Fans one setting out to the wheels of a car. Model, colour, metalness and size go to the visuals
 * in `wheels`, while suspension travel and drive flags go to the kit wheels in m_Wheels. The two
 * sets are separate, and an empty entry in either is passed over, so a partly wired car still gets
 * its other wheels set.
 */
#include "game/car/WheelManager.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/WheelCollider.h"

namespace game {

void WheelManager::SetModel(int a) {
  for (const engine::Ref<WheelConjunct>& wheel : wheels) {
    // Each wheel's result overwrites the previous one, so `model` ends up with the last non-empty
    // wheel's answer and keeps its old value when there is none.
    if (wheel) model = wheel->Model(a);
  }
}

void WheelManager::SetColor(engine::Color a) {
  for (const engine::Ref<WheelConjunct>& wheel : wheels) {
    if (wheel) wheel->Color(a);
  }
}

void WheelManager::SetMetalness(float a) {
  for (const engine::Ref<WheelConjunct>& wheel : wheels) {
    if (wheel) wheel->Metalness(a);
  }
}

void WheelManager::SetSize(float a) {
  for (const engine::Ref<WheelConjunct>& wheel : wheels) {
    if (wheel) wheel->Resize(a);
  }
}

std::vector<kit::Wheel*> WheelManager::KitWheels() const {
  // Entries may be null; the caller has to test each one.
  return {m_Wheels.frontLeft.Get(), m_Wheels.frontRight.Get(), m_Wheels.rearLeft.Get(),
          m_Wheels.rearRight.Get()};
}

void WheelManager::SetSuspension(float suspension) {
  // A NaN from a damaged record would pass std::clamp; it gets the lowest travel instead.
  const float travel = std::isnan(suspension)
                           ? kMinSuspension
                           : std::clamp(suspension, kMinSuspension, kMaxSuspension);
  for (kit::Wheel* wheel : KitWheels()) {
    engine::WheelCollider* collider = wheel != nullptr ? wheel->collider() : nullptr;
    if (collider != nullptr) collider->suspensionDistance = travel;
  }
}

void WheelManager::SetDriveMode(DriveMode mode) {
  driveMode = mode;
  // AWD passes both tests. The undriven axle is written as false too, which clears a flag left by
  // an earlier mode.
  const bool front = mode == DriveMode::FWD || mode == DriveMode::AWD;
  const bool rear = mode == DriveMode::RWD || mode == DriveMode::AWD;
  if (kit::Wheel* w = m_Wheels.frontLeft.Get()) w->DriveWheel = front;
  if (kit::Wheel* w = m_Wheels.frontRight.Get()) w->DriveWheel = front;
  if (kit::Wheel* w = m_Wheels.rearLeft.Get()) w->DriveWheel = rear;
  if (kit::Wheel* w = m_Wheels.rearRight.Get()) w->DriveWheel = rear;
}

}  // namespace game
