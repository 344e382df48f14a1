#pragma once

// Bullet-side state of the physics components. Only the physics sources include this.

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;
class WheelCollider;

namespace physics_detail {

inline btVector3 ToBt(Vector3 v) {
  return {v.x, v.y, v.z};
}
inline btQuaternion ToBt(Quaternion q) {
  return {q.x, q.y, q.z, q.w};
}
inline Vector3 FromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline Quaternion FromBt(const btQuaternion& q) {
  return {q.x(), q.y(), q.z(), q.w()};
}
inline btTransform ToBt(Vector3 p, Quaternion q) {
  return btTransform(ToBt(q), ToBt(p));
}

struct BodyState;
struct ColliderState;

// What a Bullet collision object's user pointer leads to: exactly one of body or collider.
struct WorldObject {
  std::uint64_t id = 0;               // registration order; orders pairs and results
  BodyState* body = nullptr;          // a Rigidbody's compound
  ColliderState* collider = nullptr;  // a static (or trigger) collider's own object
  int layer = 0;
  bool trigger = false;
  bool moving = false;  // dynamic or kinematic body
};

// The shape values a collider was last built from; a difference means a rebuild.
struct ShapeKey {
  int kind = 0;
  Vector3 a;  // centre
  Vector3 b;  // size, or (radius, height, direction)
  Vector3 scale;
  const void* mesh = nullptr;
  bool convex = false;
  bool trigger = false;
  bool operator==(const ShapeKey&) const = default;
};

struct ColliderState {
  Collider* collider = nullptr;
  Transform* transform = nullptr;  // the collider's, cached for the per-step check
  GameObject* gameObject = nullptr;
  WorldObject object;
  BodyState* body = nullptr;  // owner, null while static-style
  Transform* parentSnapshot = nullptr;
  ShapeKey key;
  bool shapeDirty = true;
  bool meshWarned = false;
  bool removed = false;  // its collider left the world; dropped at the next sync

  std::unique_ptr<btCollisionShape> shape;
  // Triangle data for static meshes (Bullet keeps pointers into these).
  std::vector<int> meshIndices;
  std::vector<btScalar> meshVertices;
  std::unique_ptr<btTriangleIndexVertexArray> meshInterface;

  // Static-style: its own collision object placed at the collider's pose.
  std::unique_ptr<btCollisionObject> staticObject;
  Vector3 lastPosition;
  Quaternion lastRotation;

  // On a body: pose relative to the body object (unscaled metres) and its child index.
  Vector3 relativePosition;
  Quaternion relativeRotation;
  int childIndex = -1;
  float volume = 0.0F;
  // The local pose last checked, for a collider right below its body.
  bool seenLocal = false;
  Vector3 seenPosition;
  Quaternion seenRotation;
  Vector3 seenScale;
  Vector3 seenBodyScale;

  // Last valid shape values, restored when game code sets invalid ones.
  Vector3 validCenter;
  Vector3 validSize = Vector3::One();
  float validRadius = 0.5F;
  float validHeight = 2.0F;
};

struct BodyState {
  Rigidbody* rigidbody = nullptr;
  WorldObject object;
  std::vector<ColliderState*> colliders;  // registration order
  std::vector<ColliderState*> children;   // by compound child index
  std::vector<WheelCollider*> wheels;     // registration order
  std::uint32_t layerBits = 0;            // layers of its colliders, for query masks
  bool shapeDirty = true;
  bool inWorld = false;
  bool held = false;  // sitting out the current step (Rigidbody::simulated off)
  int heldActivation = ACTIVE_TAG;
  btScalar heldDeactivationTime = 0;

  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;

  Vector3 centerOfMass;  // object-local axes, m
  Vector3 lastPosition;  // the transform pose last written or read
  Quaternion lastRotation;
  Vector3 startPosition;  // where a body that falls out of the world goes back to
  Quaternion startRotation;
  btTransform preStepPose = btTransform::getIdentity();  // for continuous collision
  bool sweeps = false;         // dynamic, in the world and taking this step
  btScalar sweepFraction = 1;  // share of the step's motion kept after the sweep
  btVector3 preStepVelocity{0, 0, 0};
  btVector3 preStepAngularVelocity{0, 0, 0};

  // Settings as applied to Bullet (the last valid values).
  float mass = 1.0F;
  float drag = 0.0F;
  float angularDrag = 0.05F;
  bool useGravity = true;
  bool isKinematic = false;
  RigidbodyConstraints constraints = RigidbodyConstraints::kNone;
  float dampingStep = 0.0F;  // fixed step the Bullet damping was worked out for
};

}  // namespace physics_detail
}  // namespace engine
