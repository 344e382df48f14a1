/*
 * Implements the interpolation, stepping and angle helpers of Vector2, with guards for zero-length
 * input.
 */
#include "engine/core/math/Vector2.h"

#include "engine/core/math/MathUtil.h"

namespace engine {

Vector2 Vector2::Lerp(Vector2 a, Vector2 b, float t) {
  return LerpUnclamped(a, b, Clamp01(t));
}

Vector2 Vector2::LerpUnclamped(Vector2 a, Vector2 b, float t) {
  return a + (b - a) * t;
}

Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDistance) {
  const Vector2 delta = target - current;
  const float dist = delta.magnitude();
  // Landing on the target avoids overshoot and a division by zero.
  if (dist <= maxDistance || dist == 0.0F) return target;
  // From (0,0) towards (3,4) with a step of 1 this gives (0.6,0.8).
  return current + delta / dist * maxDistance;
}

Vector2 Vector2::ClampMagnitude(Vector2 v, float maxLength) {
  const float sqr = v.sqrMagnitude();
  // Comparing squares saves a root for vectors already short enough.
  if (sqr <= maxLength * maxLength) return v;
  return v.normalized() * maxLength;
}

float Vector2::Angle(Vector2 from, Vector2 to) {
  const float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
  if (denom < 1e-15F) return 0.0F;
  // Rounding may push the cosine past 1, where acos gives NaN.
  return std::acos(Clamp(Dot(from, to) / denom, -1.0F, 1.0F)) * kRad2Deg;
}

float Vector2::SignedAngle(Vector2 from, Vector2 to) {
  // Parallel vectors have a zero cross product and count as positive, so exact opposites give 180.
  const float sign = Sign(from.x * to.y - from.y * to.x);
  return Angle(from, to) * sign;
}

bool Approximately(Vector2 a, Vector2 b) {
  return (a - b).sqrMagnitude() < 1e-10F;
}

}  // namespace engine
