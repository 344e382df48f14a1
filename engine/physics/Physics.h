#pragma once

#include <vector>

#include "engine/core/math/MathUtil.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class Collider;

// Scene queries and settings of the current engine's physics world. Layer masks have bit n
// set for layer n. Queries see the world as of the last step, with objects created since then
// brought in first (see PhysicsWorld::Sync). NaN or otherwise invalid arguments are logged as
// errors and the query finds nothing.
class Physics {
 public:
  static constexpr int kAllLayers = ~0;
  static constexpr int kLayerCount = 32;

  // The first hit along the ray within maxDistance (m); `direction` need not be unit length.
  static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit,
                      float maxDistance = kInfinity, int layerMask = kAllLayers);
  static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
                      int layerMask = kAllLayers);
  // Every hit along the ray, nearest first.
  static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction,
                                            float maxDistance = kInfinity,
                                            int layerMask = kAllLayers);
  // The first hit on the segment from start to end.
  static bool Linecast(Vector3 start, Vector3 end, RaycastHit& hit, int layerMask = kAllLayers);
  static bool Linecast(Vector3 start, Vector3 end, int layerMask = kAllLayers);

  // Colliders touching or inside the box (half extents in m), in a stable order.
  static std::vector<Collider*> OverlapBox(Vector3 center, Vector3 halfExtents,
                                           Quaternion orientation = Quaternion::Identity(),
                                           int layerMask = kAllLayers);
  static std::vector<Collider*> OverlapSphere(Vector3 center, float radius,
                                              int layerMask = kAllLayers);

  // World gravity, m/s² (0, −9.81, 0 by default).
  static Vector3& gravity();

  // Whether bodies on layers a and b pass through each other (both directions).
  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);
};

}  // namespace engine
