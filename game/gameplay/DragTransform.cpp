/*
 * Eases the object's rotation toward a goal angle held in orbit. Start seeds the goal from the
 * current pose, OnDrag moves only the goal, and Update limits it and turns the object part of the
 * way there.
 */
#include "game/gameplay/DragTransform.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/MathUtil.h"
#include "engine/core/math/Quaternion.h"

namespace game {

namespace {

// Euler pitch comes back in 0..360; below the horizon reads as negative.
float SignedPitch(float pitch) {
  // 350 becomes -10, which the clamp in Update raises to 0; left at 350 it would be cut to 75.
  return pitch > 180.0F ? pitch - 360.0F : pitch;
}

}  // namespace

void DragTransform::Start() {
  const engine::Vector3 angles = transform().eulerAngles();
  orbit = engine::Vector2{SignedPitch(angles.x), angles.y};
}

void DragTransform::OnDrag(engine::Vector2 delta) {
  orbit.x += delta.x;
  orbit.y -= delta.y;
}

void DragTransform::Update() {
  orbit.x = engine::Clamp(orbit.x, kMinPitch, kMaxPitch);
  const engine::Vector3 angles = transform().eulerAngles();
  const float t = engine::Time::deltaTime() * kEaseRate;
  const float pitch = engine::LerpAngle(SignedPitch(angles.x), orbit.x, t);
  const float yaw = engine::LerpAngle(angles.y, orbit.y, t);
  transform().SetEulerAngles({pitch, yaw, 0.0F});
}

}  // namespace game
