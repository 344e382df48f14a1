/*
 * Computes torque from two parabolas that meet at the peak, then multiplies in the turbo and boost
 * factors.
 */
#include "kit/EngineConfig.h"

#include <algorithm>

#include "engine/core/math/MathUtil.h"

namespace kit {

namespace {
// Share of the peak torque left at idle and at the rev limit.
constexpr float kIdleShare = 0.55F;
constexpr float kLimitShare = 0.7F;
}  // namespace

float EngineConfig::Torque(float rpm, bool boosting) const {
  if (rpm > maxRpm) return 0.0F;
  const float clamped = std::max(rpm, idleRpm);
  float share = 1.0F;
  if (clamped < maxTorqueRpm) {
    // At 2550 rpm with the defaults, t is 0.5 and the share 1 − 0.45 × 0.25 = 0.8875, about 337
    // N·m. The floor of 1 prevents division by zero.
    const float t = (maxTorqueRpm - clamped) / std::max(maxTorqueRpm - idleRpm, 1.0F);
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
