/*
 * Advances a damped spring by one time step, with the caller holding the velocity between steps.
 */
#include "engine/core/math/MathUtil.h"

namespace engine {

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
  // Keeps omega finite when smoothTime is zero or negative.
  smoothTime = std::max(0.0001F, smoothTime);
  const float omega = 2.0F / smoothTime;
  const float x = omega * deltaTime;
  // Polynomial approximation of e^-x, about 1 for tiny steps.
  const float exp = 1.0F / (1.0F + x + 0.48F * x * x + 0.235F * x * x * x);
  const float originalTarget = target;
  const float maxChange = maxSpeed * smoothTime;
  // Limiting the distance to the target is what limits the speed.
  const float change = Clamp(current - target, -maxChange, maxChange);
  target = current - change;
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * exp;
  float output = target + (change + temp) * exp;
  // Never overshoot the original target.
  if ((originalTarget - current > 0.0F) == (output > originalTarget)) {
    output = originalTarget;
    velocity = deltaTime > 0.0F ? (output - originalTarget) / deltaTime : 0.0F;
  }
  return output;
}

}  // namespace engine
