#pragma once

#include "engine/core/math/Vector3.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

// The first thing a ray or line cast met. The pointers are valid until the object is destroyed
// (at the end of a frame at the earliest).
struct RaycastHit {
  Vector3 point;                   // world, m
  Vector3 normal;                  // world, unit, facing the ray
  float distance = 0.0F;           // from the ray's origin, m
  Collider* collider = nullptr;    // the collider that was hit
  Rigidbody* rigidbody = nullptr;  // its body, null for a static collider
  Transform* transform = nullptr;  // the body's transform, else the collider's
};

}  // namespace engine
