/*
 * Small 2D value type whose operators return new vectors, with the compound assignments built on
 * the binary ones. Lengths derive from sqrMagnitude, and normalized and Distance build on
 * magnitude. Interpolation and angle helpers are only declared here.
 */
#pragma once

#include <cmath>

namespace engine {

// A 2D vector (screen points, UI sizes, map coordinates).
struct Vector2 {
  float x = 0.0F;
  float y = 0.0F;

  static constexpr Vector2 Zero() { return {0.0F, 0.0F}; }
  static constexpr Vector2 One() { return {1.0F, 1.0F}; }
  static constexpr Vector2 Up() { return {0.0F, 1.0F}; }
  static constexpr Vector2 Right() { return {1.0F, 0.0F}; }

  // Avoids the square root; compare it with a squared limit.
  float sqrMagnitude() const { return x * x + y * y; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  Vector2 normalized() const {
    const float m = magnitude();
    // Vectors of length 1e-5 or less yield Zero, not a unit vector, so callers that need a
    // direction must handle that case.
    return m > 1e-5F ? Vector2{x / m, y / m} : Zero();
  }

  static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vector2 a, Vector2 b) { return Vector2{a.x - b.x, a.y - b.y}.magnitude(); }
  static Vector2 Lerp(Vector2 a, Vector2 b, float t);
  static Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t);
  static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistance);
  // Multiplies per component: (2,3) and (4,5) give (8,15), where Dot gives 23.
  static Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
  static Vector2 ClampMagnitude(Vector2 v, float maxLength);
  // Unsigned angle in degrees, 0..180.
  static float Angle(Vector2 from, Vector2 to);
  // Signed angle in degrees, positive counter-clockwise.
  static float SignedAngle(Vector2 from, Vector2 to);

  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  // The divisor is not checked; zero yields infinities or NaN.
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  Vector2& operator+=(Vector2 o) { return *this = *this + o; }
  Vector2& operator-=(Vector2 o) { return *this = *this - o; }
  Vector2& operator*=(float s) { return *this = *this * s; }
  // Exact comparison per component; after arithmetic, Approximately tolerates rounding.
  constexpr bool operator==(const Vector2&) const = default;
};

// Lets the factor stand on the left, as in 2.0F * v.
constexpr Vector2 operator*(float s, Vector2 v) {
  return v * s;
}

// Equal within the usual vector tolerance (distance below 1e-5).
bool Approximately(Vector2 a, Vector2 b);

}  // namespace engine
