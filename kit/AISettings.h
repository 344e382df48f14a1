#pragma once

#include <string_view>
#include <tuple>

#include "engine/core/Record.h"

namespace kit {

// Tuning of an AI driver, authored as a data asset. Speeds are in metres per second (not the
// km/h or mph of the game's settings: convert with kit::MetresPerSecond / SpeedPerHour in
// kit/SpeedUnit.h), times in seconds, the look angle in degrees. Drivers with settings of
// their own derive from it.
struct AISettings {
  float minSpeed = 5.0F;                   // m/s, slowest cruising speed
  float maxSpeed = 30.0F;                  // m/s, fastest cruising speed
  float stuckWaitTime = 2.0F;              // time pushing without moving before backing out
  float reversingTime = 1.5F;              // time spent backing out
  float resetWindow = 5.0F;                // stuck again this soon after backing out: reset
  float targetPointOffset = 0.0F;          // lead of the aim point along the target's velocity
  float targetPointSpeedFactor = 0.5F;     // extra lead per unit of the target's velocity
  float turnPredictionOffset = 0.0F;       // lead of the turn-prediction point
  float turnPredictionSpeedFactor = 1.0F;  // extra lead of the turn-prediction point
  float lookAngleSpeedFactor = 90.0F;      // angle to the turn point at which speed bottoms out
  float steerMultiplier = 1.5F;            // steering per share of the steering lock

  AISettings() = default;
  AISettings(const AISettings&) = default;
  AISettings& operator=(const AISettings&) = default;
  AISettings(AISettings&&) = default;
  AISettings& operator=(AISettings&&) = default;
  virtual ~AISettings() = default;

  // Puts every field that no driver could use back to its default, one log line each, naming
  // `user`. Returns the number of fields reset.
  int Validate(std::string_view user);

  static constexpr auto Fields() {
    return std::tuple{
        engine::Field("minSpeed", &AISettings::minSpeed),
        engine::Field("maxSpeed", &AISettings::maxSpeed),
        engine::Field("stuckWaitTime", &AISettings::stuckWaitTime),
        engine::Field("reversingTime", &AISettings::reversingTime),
        engine::Field("resetWindow", &AISettings::resetWindow),
        engine::Field("targetPointOffset", &AISettings::targetPointOffset),
        engine::Field("targetPointSpeedFactor", &AISettings::targetPointSpeedFactor),
        engine::Field("turnPredictionOffset", &AISettings::turnPredictionOffset),
        engine::Field("turnPredictionSpeedFactor", &AISettings::turnPredictionSpeedFactor),
        engine::Field("lookAngleSpeedFactor", &AISettings::lookAngleSpeedFactor),
        engine::Field("steerMultiplier", &AISettings::steerMultiplier)};
  }
};

}  // namespace kit
