/*
 * Slides a camera along a line from its parent. Each LateUpdate casts from the pivot to the
 * farthest place and turns the result into a new local offset, with a clear line giving
 * maxDistance.
 */
#include "game/gameplay/CameraColision.h"

#include "engine/core/Transform.h"
#include "engine/core/math/MathUtil.h"
#include "engine/physics/Physics.h"

namespace game {

void CameraColision::OnCreate() {
  dollyDir = engine::Vector3{0.0F, 0.0F, -1.0F};
  distance = transform().localPosition().magnitude();
}

void CameraColision::OnEnable() {
  transform().SetLocalPosition(dollyDir * distance);
  distance = maxDistance;
}

void CameraColision::OnDisable() {
  if (transform().parent() != nullptr) transform().SetLocalPosition(engine::Vector3::Zero());
}

// After the pivot has moved this frame.
void CameraColision::LateUpdate() {
  const engine::Transform* pivot = transform().parent();
  if (pivot == nullptr) return;
  desiredCameraPos = pivot->TransformPoint(dollyDir * maxDistance);
  if (engine::Physics::Linecast(pivot->position(), desiredCameraPos, hit, mask)) {
    // With the default limits a hit at 3 m gives 2.7 m, while one at 0.5 m gives 0.45 m and is
    // raised to 1 m.
    distance = engine::Clamp(hit.distance * kHitShare, minDistance, maxDistance);
  } else {
    distance = maxDistance;
  }
  transform().SetLocalPosition(dollyDir * distance);
}

}  // namespace game
