#pragma once

#include <cmath>

namespace engine {

// A 3D vector. World convention: Y up, Z forward, X right (left-handed), units in metres.
struct Vector3 {
  float x = 0.0F;
  float y = 0.0F;
  float z = 0.0F;

  static constexpr Vector3 Zero() { return {0.0F, 0.0F, 0.0F}; }
  static constexpr Vector3 One() { return {1.0F, 1.0F, 1.0F}; }
  static constexpr Vector3 Up() { return {0.0F, 1.0F, 0.0F}; }
  static constexpr Vector3 Down() { return {0.0F, -1.0F, 0.0F}; }
  static constexpr Vector3 Forward() { return {0.0F, 0.0F, 1.0F}; }
  static constexpr Vector3 Back() { return {0.0F, 0.0F, -1.0F}; }
  static constexpr Vector3 Right() { return {1.0F, 0.0F, 0.0F}; }
  static constexpr Vector3 Left() { return {-1.0F, 0.0F, 0.0F}; }

  float sqrMagnitude() const { return x * x + y * y + z * z; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  // Unit vector, or zero for vectors too short to have a direction.
  Vector3 normalized() const;
  void Normalize() { *this = normalized(); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

  static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float Distance(Vector3 a, Vector3 b);
  static Vector3 Lerp(Vector3 a, Vector3 b, float t);
  static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t);
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistance);
  static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static Vector3 Min(Vector3 a, Vector3 b);
  static Vector3 Max(Vector3 a, Vector3 b);
  static Vector3 ClampMagnitude(Vector3 v, float maxLength);
  static Vector3 Project(Vector3 v, Vector3 onNormal);
  static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal);
  static Vector3 Reflect(Vector3 direction, Vector3 normal);
  // Unsigned angle in degrees, 0..180.
  static float Angle(Vector3 from, Vector3 to);
  // Angle in degrees whose sign follows the rotation about `axis` (positive from forward to
  // right about up).
  static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis);
  static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                            float deltaTime);

  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(Vector3 o) { return *this = *this + o; }
  Vector3& operator-=(Vector3 o) { return *this = *this - o; }
  Vector3& operator*=(float s) { return *this = *this * s; }
  Vector3& operator/=(float s) { return *this = *this / s; }
  constexpr bool operator==(const Vector3&) const = default;
};

constexpr Vector3 operator*(float s, Vector3 v) {
  return v * s;
}

// Equal within the usual vector tolerance (distance below 1e-5).
bool Approximately(Vector3 a, Vector3 b);
bool IsFinite(Vector3 v);

}  // namespace engine
