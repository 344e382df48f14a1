/*
 * Implements the vector operations that need a root, a clamp, an angle or a guard against tiny
 * divisors, building on the header's inline operators. Vectors come in by value and results go out
 * by value, so a result may be assigned back to its own argument. SmoothDamp also writes to its
 * velocity parameter.
 */
#include "engine/core/math/Vector3.h"

#include <algorithm>

#include "engine/core/math/MathUtil.h"

namespace engine {

Vector3 Vector3::normalized() const {
  const float m = magnitude();
  // Dividing a zero vector by its length would give NaN, so short vectors become zero.
  return m > 1e-5F ? *this / m : Zero();
}

float Vector3::Distance(Vector3 a, Vector3 b) {
  return (a - b).magnitude();
}

Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t) {
  return LerpUnclamped(a, b, Clamp01(t));
}

Vector3 Vector3::LerpUnclamped(Vector3 a, Vector3 b, float t) {
  return a + (b - a) * t;
}

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistance) {
  const Vector3 delta = target - current;
  const float dist = delta.magnitude();
  // The zero test matters when maxDistance is negative, which otherwise steps away from the
  // target.
  if (dist <= maxDistance || dist == 0.0F) return target;
  return current + delta / dist * maxDistance;
}

Vector3 Vector3::Min(Vector3 a, Vector3 b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}

Vector3 Vector3::Max(Vector3 a, Vector3 b) {
  return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
  if (v.sqrMagnitude() <= maxLength * maxLength) return v;
  return v.normalized() * maxLength;
}

Vector3 Vector3::Project(Vector3 v, Vector3 onNormal) {
  const float sqr = onNormal.sqrMagnitude();
  if (sqr < 1e-15F) return Zero();
  // Dividing by the squared length lets onNormal have any length: (3,4,0) onto (2,0,0) gives 6 / 4
  // = 1.5, hence (3,0,0).
  return onNormal * (Dot(v, onNormal) / sqr);
}

Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 planeNormal) {
  return v - Project(v, planeNormal);
}

Vector3 Vector3::Reflect(Vector3 direction, Vector3 normal) {
  // Needs a unit normal: (1,-1,0) against (0,1,0) has dot -1 and becomes (1,1,0).
  return direction - normal * (2.0F * Dot(normal, direction));
}

float Vector3::Angle(Vector3 from, Vector3 to) {
  const float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
  if (denom < 1e-15F) return 0.0F;
  // Rounding can push the cosine just past 1, where acos returns NaN.
  return std::acos(Clamp(Dot(from, to) / denom, -1.0F, 1.0F)) * kRad2Deg;
}

float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
  const float angle = Angle(from, to);
  return angle * Sign(Dot(axis, Cross(from, to)));
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                            float deltaTime) {
  return {engine::SmoothDamp(current.x, target.x, velocity.x, smoothTime, deltaTime),
          engine::SmoothDamp(current.y, target.y, velocity.y, smoothTime, deltaTime),
          engine::SmoothDamp(current.z, target.z, velocity.z, smoothTime, deltaTime)};
}

bool Approximately(Vector3 a, Vector3 b) {
  // Compares squares, so 1e-10 stands for a distance of 1e-5.
  return (a - b).sqrMagnitude() < 1e-10F;
}

bool IsFinite(Vector3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace engine
