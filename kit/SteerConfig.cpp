/*
 * Blends the steering lock by absolute speed: with the defaults, 80 km/h gives 23.5 degrees.
 */
#include "kit/SteerConfig.h"

#include <cmath>

#include "engine/core/math/MathUtil.h"

namespace kit {

float SteerConfig::SteerAngleAt(float speedKmh) const {
  const float t = highSpeed > 0.0F ? std::fabs(speedKmh) / highSpeed : 1.0F;
  return engine::Lerp(maxSteerAngle, highSpeedSteerAngle, t);
}

}  // namespace kit
