/*
 * Forwards static calls to the physics world of the current engine, which is looked up on each
 * call, so no state is kept here. The overloads without a RaycastHit run the same query and drop
 * the details. Linecast turns a segment into a ray whose greatest distance is the segment's
 * length.
 */
#include "engine/physics/Physics.h"

#include "engine/physics/PhysicsWorld.h"

namespace engine {

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                      int layerMask) {
  return PhysicsWorld::Current().Raycast(origin, direction, maxDistance, layerMask, hit);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask) {
  RaycastHit ignored;
  return Raycast(origin, direction, ignored, maxDistance, layerMask);
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                            int layerMask) {
  return PhysicsWorld::Current().RaycastAll(origin, direction, maxDistance, layerMask);
}

bool Physics::Linecast(Vector3 start, Vector3 end, RaycastHit& hit, int layerMask) {
  const Vector3 delta = end - start;
  const float length = delta.magnitude();
  // A zero-length line touches nothing.
  if (length == 0.0F) return false;
  // The direction may stay unnormalised because the world normalises it. From (0, 0, 0) to (3, 0,
  // 4) the length is 5, so nothing beyond the end point is hit.
  return Raycast(start, delta, hit, length, layerMask);
}

bool Physics::Linecast(Vector3 start, Vector3 end, int layerMask) {
  RaycastHit ignored;
  return Linecast(start, end, ignored, layerMask);
}

std::vector<Collider*> Physics::OverlapBox(Vector3 center, Vector3 halfExtents,
                                           Quaternion orientation, int layerMask) {
  return PhysicsWorld::Current().OverlapBox(center, halfExtents, orientation, layerMask);
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 center, float radius, int layerMask) {
  return PhysicsWorld::Current().OverlapSphere(center, radius, layerMask);
}

Vector3& Physics::gravity() {
  // Hands out a reference, so a write reaches Bullet only at the next sync, which puts a
  // non-finite value back.
  return PhysicsWorld::Current().gravity();
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  PhysicsWorld::Current().IgnoreLayerCollision(layerA, layerB, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
  return PhysicsWorld::Current().GetIgnoreLayerCollision(layerA, layerB);
}

}  // namespace engine
