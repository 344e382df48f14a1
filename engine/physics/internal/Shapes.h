#pragma once

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/internal/BulletState.h"

namespace engine::physics_detail {

// Puts invalid shape fields back to their last valid values (with an error line) and records
// valid ones; returns the key of the shape the fields now describe.
ShapeKey ValidatedKey(ColliderState& state);

// Shape kinds in ShapeKey::kind.
constexpr int kBoxShape = 1;
constexpr int kSphereShape = 2;
constexpr int kCapsuleShape = 3;
constexpr int kMeshShape = 4;

// True while the collider's shape fields still match the key it was last built from (a quick
// check that skips validation, run on every static collider each step, hence inline).
inline bool SameShapeFields(const Collider& c, const ShapeKey& key) {
  if (c.isTrigger != key.trigger) return false;
  switch (key.kind) {
    case kBoxShape: {
      const auto& box = static_cast<const BoxCollider&>(c);
      return box.center == key.a && box.size == key.b;
    }
    case kSphereShape: {
      const auto& sphere = static_cast<const SphereCollider&>(c);
      return sphere.center == key.a && sphere.radius == key.b.x;
    }
    case kCapsuleShape: {
      const auto& capsule = static_cast<const CapsuleCollider&>(c);
      return capsule.center == key.a && capsule.radius == key.b.x && capsule.height == key.b.y &&
             static_cast<float>(capsule.direction) == key.b.z;
    }
    case kMeshShape: {
      const auto& mesh = static_cast<const MeshCollider&>(c);
      return mesh.sharedMesh.get() == key.mesh && mesh.convex == key.convex;
    }
    default:
      return false;
  }
}

// Builds the collider's Bullet shape from its fields: exact triangles for a static mesh, the
// convex hull for a mesh on a body. Leaves `shape` empty when there is nothing to collide with.
void BuildShape(ColliderState& state, bool onBody);

// Where the shape sits in the world: the collider's pose with its centre offset applied.
void ShapePose(const Collider& collider, Vector3& position, Quaternion& rotation);

// The same pose relative to a body's object (its axes, metres), worked out from the local
// transforms in between so it does not drift with the distance from the world origin.
void RelativeShapePose(const Collider& collider, const Transform& body, Vector3& position,
                       Quaternion& rotation);

// Volume of the built shape, m³ (for sharing a body's mass between its colliders).
float ShapeVolume(const ColliderState& state);

}  // namespace engine::physics_detail
