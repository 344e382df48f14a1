#pragma once

#include <tuple>

#include "engine/core/Record.h"

namespace kit {

// Steering of a car: the lock narrows with speed so fast cars stay drivable.
struct SteerConfig {
  float maxSteerAngle = 35.0F;        // degrees at standstill
  float highSpeedSteerAngle = 12.0F;  // degrees at `highSpeed` and above
  float highSpeed = 160.0F;           // km/h
  float steerSpeed = 160.0F;          // degrees per second the front wheels turn

  // The lock at a speed in km/h, degrees.
  float SteerAngleAt(float speedKmh) const;

  static constexpr auto Fields() {
    return std::tuple{engine::Field("maxSteerAngle", &SteerConfig::maxSteerAngle),
                      engine::Field("highSpeedSteerAngle", &SteerConfig::highSpeedSteerAngle),
                      engine::Field("highSpeed", &SteerConfig::highSpeed),
                      engine::Field("steerSpeed", &SteerConfig::steerSpeed)};
  }
};

}  // namespace kit
