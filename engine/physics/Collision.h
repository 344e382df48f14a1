#pragma once

#include <vector>

#include "engine/core/math/Vector3.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

// One point of a contact, seen from the object receiving the callback.
struct ContactPoint {
  Vector3 point;                     // world, m
  Vector3 normal;                    // world, unit, from the other object towards this one
  float separation = 0.0F;           // m, negative when the shapes overlap
  Collider* thisCollider = nullptr;  // the receiver's collider
  Collider* otherCollider = nullptr;
};

// What OnCollisionEnter receives: the other side of a contact that began in the last physics
// step. Pointers are valid during the callback.
struct Collision {
  Collider* collider = nullptr;      // the other object's collider
  Rigidbody* rigidbody = nullptr;    // the other body, null when the other side is static
  GameObject* gameObject = nullptr;  // the other body's object, else the other collider's
  Transform* transform = nullptr;    // that object's transform
  std::vector<ContactPoint> contacts;
  Vector3 relativeVelocity;  // other's velocity minus this one's at the first contact, m/s
  Vector3 impulse;           // total impulse on this object during the step, N·s
};

}  // namespace engine
