/*
 * Works out the steering lock for a given speed and puts out-of-range settings back to the
 * defaults of a fresh SteerConfig.
 */
#include "kit/SteerConfig.h"

#include <cmath>
#include <string>

#include "engine/core/math/MathUtil.h"
#include "kit/ConfigCheck.h"

namespace kit {

float SteerConfig::SteerAngleAt(float speedKmh) const {
  // With the defaults, 80 km/h gives t = 0.5 and a lock of 23.5 degrees, forwards or in reverse. A
  // highSpeed of 0 or less takes t = 1 instead of dividing.
  const float t = highSpeed > 0.0F ? std::fabs(speedKmh) / highSpeed : 1.0F;
  return engine::Lerp(maxSteerAngle, highSpeedSteerAngle, t);
}

}  // namespace kit

namespace kit {

int SteerConfig::Validate(std::string_view user) {
  const SteerConfig d;
  ConfigCheck check("Steering configuration of " + std::string(user));
  check.Range("maxSteerAngle", maxSteerAngle, d.maxSteerAngle, 0.0F, 80.0F);
  check.Range("highSpeedSteerAngle", highSpeedSteerAngle, d.highSpeedSteerAngle, 0.0F, 80.0F);
  check.Range("highSpeed", highSpeed, d.highSpeed, 0.0F, 1000.0F, true);
  check.Range("steerSpeed", steerSpeed, d.steerSpeed, 0.0F, 10000.0F, true);
  return check.resets();
}

}  // namespace kit
