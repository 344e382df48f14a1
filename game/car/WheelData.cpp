/*
 * Copies a wheel's set-up between a kit wheel and a catalog record, in both directions. Eight
 * settings sit on the wheel itself, while mass, centre and spring belong to its collider, and
 * Joint converts the spring. A setting added to one direction needs adding to the other, or it is
 * lost on the way back.
 */
#include "game/car/WheelData.h"

#include <stdexcept>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/physics/WheelCollider.h"
#include "kit/Wheel.h"

namespace game {

namespace {
std::invalid_argument NoCollider(const kit::Wheel& wheel) {
  return std::invalid_argument("Wheel " + wheel.gameObject().name + " has no wheel collider");
}
}  // namespace

WheelData::WheelData(const kit::Wheel& wheel)
    : SteerPercent(wheel.SteerPercent),
      DriveWheel(wheel.DriveWheel),
      MaxBrakeTorque(wheel.MaxBrakeTorque),
      HandBrakeWheel(wheel.HandBrakeWheel),
      MaxVisualDamageAngle(wheel.MaxVisualDamageAngle),
      AntiRollBar(wheel.AntiRollBar),
      MaxSuspensionWheelAngle(wheel.MaxSuspensionWheelAngle),
      DependentSuspension(wheel.DependentSuspension) {
  const engine::WheelCollider* collider = wheel.collider();
  // Throwing here means no half-captured record can exist.
  if (collider == nullptr) throw NoCollider(wheel);
  mass = collider->mass;
  center = collider->center;
  suspensionSpring = Joint(collider->suspensionSpring);
}

void WheelData::FeedWheel(kit::Wheel& wheel) const {
  wheel.SteerPercent = SteerPercent;
  // Overwrites the driven flag, so a drive mode has to be applied after this call to prevail.
  wheel.DriveWheel = DriveWheel;
  wheel.MaxBrakeTorque = MaxBrakeTorque;
  wheel.HandBrakeWheel = HandBrakeWheel;
  wheel.MaxVisualDamageAngle = MaxVisualDamageAngle;
  wheel.AntiRollBar = AntiRollBar;
  wheel.MaxSuspensionWheelAngle = MaxSuspensionWheelAngle;
  wheel.DependentSuspension = DependentSuspension;
  engine::WheelCollider* collider = wheel.collider();
  if (collider == nullptr) throw NoCollider(wheel);
  collider->center = center;
  collider->mass = mass;
  collider->suspensionSpring = suspensionSpring.Get();
}

}  // namespace game
