/*
 * Checks AI tuning values in place: first each field against its own bounds, then the two speeds
 * against each other, with defaults replacing what fails.
 */
#include "kit/AISettings.h"

#include <string>

#include "kit/ConfigCheck.h"

namespace kit {

int AISettings::Validate(std::string_view user) {
  // Fallbacks come from the member initialisers, so a default changed in the struct changes here
  // too.
  const AISettings d;
  ConfigCheck check("AI settings of " + std::string(user));
  check.Range("minSpeed", minSpeed, d.minSpeed, 0.0F, 300.0F);
  check.Range("maxSpeed", maxSpeed, d.maxSpeed, 0.0F, 300.0F, true);
  check.Range("stuckWaitTime", stuckWaitTime, d.stuckWaitTime, 0.0F, 600.0F);
  check.Range("reversingTime", reversingTime, d.reversingTime, 0.0F, 600.0F);
  check.Range("resetWindow", resetWindow, d.resetWindow, 0.0F, 3600.0F);
  check.Range("targetPointOffset", targetPointOffset, d.targetPointOffset, -1000.0F, 1000.0F);
  check.Range("targetPointSpeedFactor", targetPointSpeedFactor, d.targetPointSpeedFactor, -100.0F,
              100.0F);
  check.Range("turnPredictionOffset", turnPredictionOffset, d.turnPredictionOffset, -1000.0F,
              1000.0F);
  check.Range("turnPredictionSpeedFactor", turnPredictionSpeedFactor, d.turnPredictionSpeedFactor,
              -100.0F, 100.0F);
  check.Range("lookAngleSpeedFactor", lookAngleSpeedFactor, d.lookAngleSpeedFactor, 0.0F, 360.0F,
              true);
  check.Range("steerMultiplier", steerMultiplier, d.steerMultiplier, 0.0F, 100.0F);
  // Runs after the range checks because they can upset the order: minSpeed 40 with maxSpeed 500
  // becomes 40 and 30, so both go back, to 5 and 30.
  if (!check.Relation(minSpeed <= maxSpeed, "minSpeed and maxSpeed", "minSpeed <= maxSpeed")) {
    minSpeed = d.minSpeed;
    maxSpeed = d.maxSpeed;
  }
  return check.resets();
}

}  // namespace kit
