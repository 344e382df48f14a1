#pragma once

#include <string_view>
#include <tuple>

#include "engine/core/Record.h"

namespace kit {

// Engine tuning of a car: a torque curve peaking at `maxTorqueRpm`, a rev limit, a top speed,
// and the turbo and boost switches. Cars share one configuration object per tier, so flipping
// a switch here changes every car that uses it.
struct EngineConfig {
  float maxTorque = 380.0F;             // N·m at the peak
  float maxTorqueRpm = 4200.0F;         // rpm of the peak
  float idleRpm = 900.0F;               // rpm
  float maxRpm = 6800.0F;               // rpm; no torque above it
  float maxSpeed = 230.0F;              // km/h; no drive torque above it
  float engineBraking = 60.0F;          // N·m of brake on each driven wheel off throttle
  bool turbo = false;                   // fitted turbo: more torque all the time
  float turboTorqueMultiplier = 1.25F;  // torque factor with the turbo
  bool boost = false;                   // fitted boost: more torque while the boost control is held
  float boostTorqueMultiplier = 1.5F;   // torque factor while boosting

  // Crankshaft torque at `rpm`, N·m, with the turbo and (when `boosting` and fitted) the boost.
  float Torque(float rpm, bool boosting) const;
  // Puts every field that no engine could have back to its default, one log line each, naming
  // `user`. Returns the number of fields reset.
  int Validate(std::string_view user);

  static constexpr auto Fields() {
    return std::tuple{engine::Field("maxTorque", &EngineConfig::maxTorque),
                      engine::Field("maxTorqueRpm", &EngineConfig::maxTorqueRpm),
                      engine::Field("idleRpm", &EngineConfig::idleRpm),
                      engine::Field("maxRpm", &EngineConfig::maxRpm),
                      engine::Field("maxSpeed", &EngineConfig::maxSpeed),
                      engine::Field("engineBraking", &EngineConfig::engineBraking),
                      engine::Field("turbo", &EngineConfig::turbo),
                      engine::Field("turboTorqueMultiplier", &EngineConfig::turboTorqueMultiplier),
                      engine::Field("boost", &EngineConfig::boost),
                      engine::Field("boostTorqueMultiplier", &EngineConfig::boostTorqueMultiplier)};
  }
};

}  // namespace kit
