/*
 * Turns engine speed into crankshaft torque and repairs settings that would upset that
 * calculation. The curve is two parabolas meeting at full torque at `maxTorqueRpm`, one falling
 * towards idle and one towards the rev limit; turbo and boost then scale the result. Torque relies
 * on idleRpm < maxTorqueRpm < maxRpm, which Validate enforces after checking each field by itself.
 */
#include "kit/EngineConfig.h"

#include <algorithm>
#include <string>

#include "engine/core/math/MathUtil.h"
#include "kit/ConfigCheck.h"

namespace kit {

namespace {
// Share of the peak torque left at idle and at the rev limit.
constexpr float kIdleShare = 0.55F;
constexpr float kLimitShare = 0.7F;
}  // namespace

float EngineConfig::Torque(float rpm, bool boosting) const {
  if (rpm > maxRpm) return 0.0F;
  // Below idle the engine pulls as at idle: with the defaults, 0.55 of 380, or 209 N·m, even at 0
  // rpm.
  const float clamped = std::max(rpm, idleRpm);
  float share = 1.0F;
  if (clamped < maxTorqueRpm) {
    const float t = (maxTorqueRpm - clamped) / std::max(maxTorqueRpm - idleRpm, 1.0F);
    // At 2550 rpm the defaults give t = 1650 / 3300 = 0.5, a share of 0.8875 and about 337 N·m.
    share = 1.0F - (1.0F - kIdleShare) * t * t;
  } else {
    const float t = (clamped - maxTorqueRpm) / std::max(maxRpm - maxTorqueRpm, 1.0F);
    share = 1.0F - (1.0F - kLimitShare) * t * t;
  }
  float torque = maxTorque * engine::Clamp01(share);
  if (turbo) torque *= turboTorqueMultiplier;
  if (boost && boosting) torque *= boostTorqueMultiplier;
  return torque;
}

}  // namespace kit

namespace kit {

// Bounds wide enough for any road vehicle the game could model, from a scooter to a truck.
int EngineConfig::Validate(std::string_view user) {
  const EngineConfig d;
  ConfigCheck check("Engine configuration of " + std::string(user));
  check.Range("maxTorque", maxTorque, d.maxTorque, 0.0F, 20000.0F, true);
  check.Range("maxTorqueRpm", maxTorqueRpm, d.maxTorqueRpm, 0.0F, 25000.0F, true);
  check.Range("idleRpm", idleRpm, d.idleRpm, 0.0F, 5000.0F, true);
  check.Range("maxRpm", maxRpm, d.maxRpm, 0.0F, 25000.0F, true);
  check.Range("maxSpeed", maxSpeed, d.maxSpeed, 0.0F, 1000.0F, true);
  check.Range("engineBraking", engineBraking, d.engineBraking, 0.0F, 20000.0F);
  check.Range("turboTorqueMultiplier", turboTorqueMultiplier, d.turboTorqueMultiplier, 0.0F, 10.0F,
              true);
  check.Range("boostTorqueMultiplier", boostTorqueMultiplier, d.boostTorqueMultiplier, 0.0F, 10.0F,
              true);
  // All three go back together, since restoring one alone could still clash with the other two.
  // This counts as one reset.
  if (!check.Relation(idleRpm < maxTorqueRpm && maxTorqueRpm < maxRpm,
                      "idleRpm, maxTorqueRpm and maxRpm", "idleRpm < maxTorqueRpm < maxRpm")) {
    idleRpm = d.idleRpm;
    maxTorqueRpm = d.maxTorqueRpm;
    maxRpm = d.maxRpm;
  }
  return check.resets();
}

}  // namespace kit
