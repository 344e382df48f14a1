#pragma once

#include "engine/physics/internal/BulletState.h"

namespace engine::physics_detail {

// Puts invalid shape fields back to their last valid values (with an error line) and records
// valid ones; returns the key of the shape the fields now describe.
ShapeKey ValidatedKey(ColliderState& state);

// True while the collider's shape fields still match the key it was last built from (a quick
// check that skips validation, for static colliders that rarely change).
bool SameShapeFields(const Collider& collider, const ShapeKey& key);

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
