/*
 * Builds and combines the transforms that take points from object space through the camera to clip
 * space. Points are column vectors, so in a product the right-hand matrix acts first, and a full
 * chain reads projection * view * world.
 */
#include "engine/gl/Matrix4.h"

#include <cmath>
#include <numbers>

namespace engine::gl {

Matrix4 Matrix4::TRS(Vector3 position, Quaternion rotation, Vector3 scale) {
  const Vector3 x = rotation * Vector3{scale.x, 0.0F, 0.0F};
  const Vector3 y = rotation * Vector3{0.0F, scale.y, 0.0F};
  const Vector3 z = rotation * Vector3{0.0F, 0.0F, scale.z};
  Matrix4 r;
  // Each group of four is a column, not a row: the scaled, rotated axes come first and the
  // position fills elements 12 to 14.
  r.m = {x.x, x.y, x.z, 0, y.x,        y.y,        y.z,        0,
         z.x, z.y, z.z, 0, position.x, position.y, position.z, 1};
  return r;
}

Matrix4 Matrix4::View(Vector3 position, Quaternion rotation) {
  // The scale must be one here, because RigidInverse relies on the transpose of the rotation being
  // its inverse.
  return TRS(position, rotation, Vector3::One()).RigidInverse();
}

Matrix4 Matrix4::RigidInverse() const {
  Matrix4 r;
  // Transpose the rotation part, then rotate the translation back.
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column)
      r.at(row, column) = at(column, row);
  }
  const Vector3 t = translation();
  for (int row = 0; row < 3; ++row) {
    // Uses the rotation already transposed into r, so this loop must come second. Without
    // rotation, a position of z = 5 becomes -5.
    r.at(row, 3) = -(r.at(row, 0) * t.x + r.at(row, 1) * t.y + r.at(row, 2) * t.z);
  }
  return r;
}

Matrix4 Matrix4::Perspective(float fieldOfViewDegrees, float aspect, float nearPlane,
                             float farPlane) {
  // Half the angle sets the scale: at 90 degrees f is 1, so a point as high as it is deep lands on
  // the screen's edge.
  const float f = 1.0F / std::tan(fieldOfViewDegrees * 0.5F * std::numbers::pi_v<float> / 180.0F);
  Matrix4 r;
  // Clears the default identity, whose 1 at (3, 3) would otherwise be added to w.
  r.m.fill(0.0F);
  r.at(0, 0) = f / aspect;
  r.at(1, 1) = f;
  r.at(2, 2) = (farPlane + nearPlane) / (farPlane - nearPlane);
  // With planes at 1 and 3 the depth row is 2z - 3. After the divide by w = z, depth 1 gives -1
  // and depth 3 gives 1.
  r.at(2, 3) = -2.0F * farPlane * nearPlane / (farPlane - nearPlane);
  r.at(3, 2) = 1.0F;  // w is the depth along +Z
  return r;
}

Matrix4 Matrix4::Orthographic(float halfWidth, float halfHeight, float nearPlane, float farPlane) {
  // The default identity keeps w at 1, so depth stays linear.
  Matrix4 r;
  r.at(0, 0) = 1.0F / halfWidth;
  r.at(1, 1) = 1.0F / halfHeight;
  r.at(2, 2) = 2.0F / (farPlane - nearPlane);
  r.at(2, 3) = -(farPlane + nearPlane) / (farPlane - nearPlane);
  return r;
}

Matrix4 Matrix4::operator*(const Matrix4& o) const {
  Matrix4 r;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      float sum = 0.0F;
      for (int k = 0; k < 4; ++k)
        sum += at(row, k) * o.at(k, column);
      r.at(row, column) = sum;
    }
  }
  return r;
}

Vector3 Matrix4::MultiplyPoint(Vector3 p) const {
  const float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
  const float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
  const float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
  const float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
  // A w near zero has no usable quotient; the coordinates then come back undivided instead of
  // infinite.
  const float inv = std::fabs(w) > 1e-12F ? 1.0F / w : 1.0F;
  return {x * inv, y * inv, z * inv};
}

}  // namespace engine::gl
