#pragma once

#include "engine/core/math/Vector3.h"

namespace engine {

// An axis-aligned box in world space.
struct Bounds {
  Vector3 center;   // m
  Vector3 extents;  // half the size, m

  Vector3 size() const { return extents * 2.0F; }
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  bool Contains(Vector3 p) const {
    const Vector3 lo = min();
    const Vector3 hi = max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
  }
  bool Intersects(const Bounds& o) const {
    const Vector3 a = min(), b = max(), c = o.min(), d = o.max();
    return a.x <= d.x && b.x >= c.x && a.y <= d.y && b.y >= c.y && a.z <= d.z && b.z >= c.z;
  }
  // Grows the box to take in `p`.
  void Encapsulate(Vector3 p) {
    const Vector3 lo = Vector3::Min(min(), p);
    const Vector3 hi = Vector3::Max(max(), p);
    center = (lo + hi) * 0.5F;
    extents = (hi - lo) * 0.5F;
  }
  void Encapsulate(const Bounds& o) {
    Encapsulate(o.min());
    Encapsulate(o.max());
  }
};

}  // namespace engine
