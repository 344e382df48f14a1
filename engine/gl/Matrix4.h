#pragma once

#include <array>
#include <cstddef>

#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"

namespace engine::gl {

// A 4x4 matrix stored column by column, as GL uniforms and vertex attributes take it. World
// space is the engine's: left-handed, Y up, Z forward. The projections map view-space +Z (what
// a camera looks along) to GL's depth range, so nothing is mirrored on the way to the screen.
struct Matrix4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& at(int row, int column) { return m[Index(row, column)]; }
  float at(int row, int column) const { return m[Index(row, column)]; }
  const float* data() const { return m.data(); }

  static constexpr std::size_t Index(int row, int column) {
    return static_cast<std::size_t>(column) * 4 + static_cast<std::size_t>(row);
  }
  static Matrix4 Identity() { return {}; }
  // Translation × rotation × scale.
  static Matrix4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
  // The view of a camera at `position` turned by `rotation`: world to camera space.
  static Matrix4 View(Vector3 position, Quaternion rotation);
  // Vertical field of view in degrees; depth from `nearPlane` to `farPlane` maps to -1..1.
  static Matrix4 Perspective(float fieldOfViewDegrees, float aspect, float nearPlane,
                             float farPlane);
  // A box of half sizes `halfWidth` × `halfHeight` from `nearPlane` to `farPlane`.
  static Matrix4 Orthographic(float halfWidth, float halfHeight, float nearPlane, float farPlane);
  // Rigid inverse: only for rotation plus translation (no scale).
  Matrix4 RigidInverse() const;

  Matrix4 operator*(const Matrix4& o) const;
  Vector3 MultiplyPoint(Vector3 p) const;  // with the perspective divide
  Vector3 translation() const { return {m[12], m[13], m[14]}; }
};

}  // namespace engine::gl
