#pragma once

#include "engine/core/math/Vector3.h"

namespace engine {

// A rotation. Euler angles are degrees applied Z first, then X, then Y (roll, pitch, heading);
// `a * b` rotates by b first, then a.
struct Quaternion {
  float x = 0.0F;
  float y = 0.0F;
  float z = 0.0F;
  float w = 1.0F;

  static constexpr Quaternion Identity() { return {0.0F, 0.0F, 0.0F, 1.0F}; }
  static Quaternion Euler(float x, float y, float z);
  static Quaternion Euler(Vector3 angles) { return Euler(angles.x, angles.y, angles.z); }
  static Quaternion AngleAxis(float degrees, Vector3 axis);
  // Rotation whose forward is `forward` and whose up is as close to `up` as possible.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up());
  static Quaternion FromToRotation(Vector3 from, Vector3 to);
  static Quaternion Inverse(Quaternion q);
  static Quaternion Normalize(Quaternion q);
  static float Dot(Quaternion a, Quaternion b);
  // Angle in degrees between two rotations.
  static float Angle(Quaternion a, Quaternion b);
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
  static Quaternion Lerp(Quaternion a, Quaternion b, float t);
  static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees);

  // Euler angles in degrees, each in 0..360.
  Vector3 eulerAngles() const;
  Quaternion normalized() const { return Normalize(*this); }
  // The rotation about the world up axis, in degrees 0..360.
  float Heading() const { return eulerAngles().y; }

  Quaternion operator*(Quaternion o) const;
  Vector3 operator*(Vector3 v) const;
  constexpr bool operator==(const Quaternion&) const = default;
};

// True when both describe the same rotation within a small tolerance.
bool Approximately(Quaternion a, Quaternion b);

}  // namespace engine
