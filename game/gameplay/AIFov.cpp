/*
 * Tests a target against a view cone, distance first and angle second.
 */
#include "game/gameplay/AIFov.h"

#include "engine/core/math/Vector3.h"

namespace game {

bool AIFov::TargetOnFov(const engine::Transform& target) const {
  const engine::Transform* from = reference.Get();
  if (from == nullptr) return false;
  const engine::Vector3 origin = from->position();
  const engine::Vector3 toTarget = target.position() - origin;
  // A target exactly at maxDistance still counts; one exactly at fovAngle does not.
  if (engine::Vector3::Distance(origin, target.position()) > maxDistance) return false;
  return engine::Vector3::Angle(from->forward(), toTarget) < fovAngle;
}

}  // namespace game
