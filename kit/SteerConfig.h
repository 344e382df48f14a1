#pragma once

#include <string_view>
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
  // Puts every field that no steering could have back to its default, one log line each,
  // naming `user`. Returns the number of fields reset.
  int Validate(std::string_view user);

  static constexpr auto Fields() {
    return std::tuple{engine::Field("maxSteerAngle", &SteerConfig::maxSteerAngle),
                      engine::Field("highSpeedSteerAngle", &SteerConfig::highSpeedSteerAngle),
                      engine::Field("highSpeed", &SteerConfig::highSpeed),
                      engine::Field("steerSpeed", &SteerConfig::steerSpeed)};
  }
};

}  // namespace kit
