#pragma once

#include <tuple>

#include "engine/core/Record.h"
#include "engine/core/math/Vector3.h"
#include "game/car/Joint.h"

namespace kit {
class Wheel;
}

namespace game {

// The set-up of one wheel: the kit wheel's eight settings and its collider's centre, mass and
// spring. One per wheel of a car, in the car's wheel order.
struct WheelData {
  float SteerPercent = 0.0F;             // share of the steering angle
  bool DriveWheel = false;               // driven (the drive mode decides in the end)
  float MaxBrakeTorque = 1000.0F;        // N·m
  bool HandBrakeWheel = false;           // locked by the handbrake
  float MaxVisualDamageAngle = 5.0F;     // degrees
  float AntiRollBar = 0.0F;              // N per unit of travel difference
  float MaxSuspensionWheelAngle = 0.0F;  // degrees of visual camber
  bool DependentSuspension = false;      // solid axle
  float mass = 20.0F;                    // kg, collider
  engine::Vector3 center;                // m, collider centre, local
  Joint suspensionSpring;                // collider spring

  WheelData() = default;
  // Captures the wheel and its collider (the one it refers to, else its own object's).
  // Throws std::invalid_argument when the wheel has no collider.
  explicit WheelData(const kit::Wheel& wheel);
  // The reverse: the settings into the wheel, then centre, mass and spring into its collider.
  // Throws std::invalid_argument when the wheel has no collider (the settings are written).
  void FeedWheel(kit::Wheel& wheel) const;

  static constexpr auto Fields() {
    return std::tuple{engine::Field("SteerPercent", &WheelData::SteerPercent),
                      engine::Field("DriveWheel", &WheelData::DriveWheel),
                      engine::Field("MaxBrakeTorque", &WheelData::MaxBrakeTorque),
                      engine::Field("HandBrakeWheel", &WheelData::HandBrakeWheel),
                      engine::Field("MaxVisualDamageAngle", &WheelData::MaxVisualDamageAngle),
                      engine::Field("AntiRollBar", &WheelData::AntiRollBar),
                      engine::Field("MaxSuspensionWheelAngle", &WheelData::MaxSuspensionWheelAngle),
                      engine::Field("DependentSuspension", &WheelData::DependentSuspension),
                      engine::Field("mass", &WheelData::mass),
                      engine::Field("center", &WheelData::center),
                      engine::Field("suspensionSpring", &WheelData::suspensionSpring)};
  }
  bool operator==(const WheelData&) const = default;
};

}  // namespace game
