/*
 * Works out a camera pose on a circle around the followed target, leaving the camera alone when
 * there is none.
 */
#include "game/gameplay/OrbitalTransposer.h"

#include "engine/core/Transform.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"

namespace game {

void OrbitalTransposer::Place(engine::Transform& camera) const {
  const engine::Transform* target = follow.Get();
  if (target == nullptr) return;
  const engine::Vector3 centre = target->position();
  // The target's own rotation plays no part: with the default sizes, 0 degrees gives (0, 2, -6)
  // and 180 gives (0, 2, 6).
  const engine::Vector3 offset =
      engine::Quaternion::Euler(0.0F, xAxisValue, 0.0F) * engine::Vector3{0.0F, height, -radius};
  camera.SetPosition(centre + offset);
  camera.LookAt(centre + engine::Vector3{0.0F, lookHeight, 0.0F});
}

}  // namespace game
