/*
 * Builds, combines and interpolates rotations stored as quaternions. Constructors from axes,
 * angles or directions produce unit quaternions, and degenerate input such as a zero vector falls
 * back to the identity. Since q and -q are the same rotation, comparison and interpolation take
 * the sign of the dot product into account. Conversion back to Euler angles goes through rotation
 * matrix entries.
 */
#include "engine/core/math/Quaternion.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math/MathUtil.h"

namespace engine {
namespace {

// fmod keeps the sign, so -90 becomes -90 and then 270. A tiny negative angle plus 360 can round
// to 360 itself, which the last test turns into 0.
float WrapDegrees(float deg) {
  float r = std::fmod(deg, 360.0F);
  if (r < 0.0F) r += 360.0F;
  if (r >= 360.0F) r -= 360.0F;
  return r;
}

// From an orthonormal basis given as columns (right, up, forward).
Quaternion FromBasis(Vector3 r, Vector3 u, Vector3 f) {
  const float m00 = r.x, m01 = u.x, m02 = f.x;
  const float m10 = r.y, m11 = u.y, m12 = f.y;
  const float m20 = r.z, m21 = u.z, m22 = f.z;
  const float trace = m00 + m11 + m22;
  Quaternion q;
  // Each branch derives first a component that cannot be near zero, because the others are divided
  // by it. A half turn about up has trace -1 and m11 largest, so s is 4 and y is 1.
  if (trace > 0.0F) {
    const float s = std::sqrt(trace + 1.0F) * 2.0F;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25F * s};
  } else if (m00 > m11 && m00 > m22) {
    const float s = std::sqrt(1.0F + m00 - m11 - m22) * 2.0F;
    q = {0.25F * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    const float s = std::sqrt(1.0F + m11 - m00 - m22) * 2.0F;
    q = {(m01 + m10) / s, 0.25F * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    const float s = std::sqrt(1.0F + m22 - m00 - m11) * 2.0F;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25F * s, (m10 - m01) / s};
  }
  return Quaternion::Normalize(q);
}

}  // namespace

// The axis need not be unit length. 90 degrees about up gives roughly (0, 0.707, 0, 0.707).
Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  const Vector3 n = axis.normalized();
  if (n.sqrMagnitude() == 0.0F) return Identity();
  const float half = degrees * kDeg2Rad * 0.5F;
  const float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float x, float y, float z) {
  return AngleAxis(y, Vector3::Up()) * AngleAxis(x, Vector3::Right()) *
         AngleAxis(z, Vector3::Forward());
}

// Pitch comes from asin and so lies within 90 degrees of level; steeper input returns as an
// equivalent triple. Euler(120,0,0) reads back as about (60,180,180), so angles should not be
// expected to round-trip.
Vector3 Quaternion::eulerAngles() const {
  const Quaternion q = Normalize(*this);
  const float m02 = 2.0F * (q.x * q.z + q.w * q.y);
  const float m22 = 1.0F - 2.0F * (q.x * q.x + q.y * q.y);
  const float m12 = 2.0F * (q.y * q.z - q.w * q.x);
  const float m10 = 2.0F * (q.x * q.y + q.w * q.z);
  const float m11 = 1.0F - 2.0F * (q.x * q.x + q.z * q.z);
  const float m00 = 1.0F - 2.0F * (q.y * q.y + q.z * q.z);
  const float m20 = 2.0F * (q.x * q.z - q.w * q.y);
  // Rounding can push the sine just past 1, where asin would give NaN.
  const float sx = Clamp(-m12, -1.0F, 1.0F);
  float ex = std::asin(sx);
  float ey = 0.0F;
  float ez = 0.0F;
  // The limit is reached about 0.26 degrees from vertical, where both atan2 calls would work on
  // values near zero.
  if (std::fabs(sx) < 0.99999F) {
    ey = std::atan2(m02, m22);
    ez = std::atan2(m10, m11);
  } else {
    // Looking straight up or down: heading and roll share one axis, so put it all in heading.
    ex = sx > 0.0F ? kPi / 2.0F : -kPi / 2.0F;
    ey = std::atan2(-m20, m00);
  }
  return {WrapDegrees(ex * kRad2Deg), WrapDegrees(ey * kRad2Deg), WrapDegrees(ez * kRad2Deg)};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  const Vector3 f = forward.normalized();
  if (f.sqrMagnitude() == 0.0F) return Identity();
  Vector3 r = Vector3::Cross(up, f).normalized();
  if (r.sqrMagnitude() == 0.0F) {
    // Forward parallel to up: any perpendicular right will do.
    r = Vector3::Cross(std::fabs(f.x) < 0.9F ? Vector3::Right() : Vector3::Forward(), f);
    r = Vector3::Cross(r, f).normalized();
  }
  // Recomputing up makes the basis orthonormal even when the given up was tilted towards forward.
  const Vector3 u = Vector3::Cross(f, r);
  return FromBasis(r, u, f);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  const Vector3 a = from.normalized();
  const Vector3 b = to.normalized();
  const float d = Vector3::Dot(a, b);
  if (d > 0.999999F) return Identity();
  // Opposite directions make both the cross product and 1 + d vanish, so a perpendicular axis is
  // picked by hand, with Up as the substitute when a lies along Right.
  if (d < -0.999999F) {
    Vector3 axis = Vector3::Cross(Vector3::Right(), a);
    if (axis.sqrMagnitude() < 1e-6F) axis = Vector3::Cross(Vector3::Up(), a);
    return AngleAxis(180.0F, axis);
  }
  const Vector3 c = Vector3::Cross(a, b);
  // The cross product and 1 + dot are proportional to the half-angle form. Right to up gives
  // (0,0,1,1), normalized to 90 degrees about forward.
  return Normalize({c.x, c.y, c.z, 1.0F + d});
}

Quaternion Quaternion::Inverse(Quaternion q) {
  // Dividing by the squared length keeps the inverse correct for quaternions that are not unit
  // length.
  const float n = Dot(q, q);
  if (n == 0.0F) return Identity();
  return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quaternion Quaternion::Normalize(Quaternion q) {
  const float m = std::sqrt(Dot(q, q));
  if (m < 1e-12F) return Identity();
  return {q.x / m, q.y / m, q.z / m, q.w / m};
}

float Quaternion::Dot(Quaternion a, Quaternion b) {
  return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  const float d = std::min(std::fabs(Dot(Normalize(a), Normalize(b))), 1.0F);
  // Angles below about 0.16 degrees are reported as 0, where acos is too imprecise in float.
  // RotateTowards then snaps to its target.
  return d > 0.999999F ? 0.0F : std::acos(d) * 2.0F * kRad2Deg;
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  return SlerpUnclamped(a, b, Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  a = Normalize(a);
  b = Normalize(b);
  float d = Dot(a, b);
  // Negating b keeps its rotation but makes the blend take the short way round.
  if (d < 0.0F) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Near-equal rotations would divide by a sine close to zero; a normalized linear blend is
  // accurate enough there.
  if (d > 0.9995F) {
    return Normalize({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                      a.w + (b.w - a.w) * t});
  }
  const float theta = std::acos(d);
  const float s = std::sin(theta);
  const float wa = std::sin((1.0F - t) * theta) / s;
  const float wb = std::sin(t * theta) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

// Cheaper than Slerp, but the turning speed is not constant over t.
Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
  t = Clamp01(t);
  if (Dot(a, b) < 0.0F) b = {-b.x, -b.y, -b.z, -b.w};
  return Normalize(
      {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
  const float angle = Angle(from, to);
  if (angle == 0.0F) return to;
  // With 90 degrees to go and a limit of 30, t is 1/3. The cap prevents overshooting.
  return SlerpUnclamped(from, to, std::min(1.0F, maxDegrees / angle));
}

Quaternion Quaternion::operator*(Quaternion o) const {
  return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
          w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
}

// Assumes a unit quaternion; any other length distorts the vector.
Vector3 Quaternion::operator*(Vector3 v) const {
  // v' = v + 2w(q x v) + 2 q x (q x v)
  const Vector3 q{x, y, z};
  const Vector3 t = Vector3::Cross(q, v) * 2.0F;
  return v + t * w + Vector3::Cross(q, t);
}

bool Approximately(Quaternion a, Quaternion b) {
  // Because Angle rounds small results to 0, rotations up to about 0.16 degrees apart count as
  // equal.
  return Quaternion::Angle(a, b) < 1e-2F;
}

}  // namespace engine
