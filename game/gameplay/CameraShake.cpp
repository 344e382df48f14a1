/*
 * Computes the shake from the current time alone, so the caller repeats ConstantShake each frame
 * to keep it moving.
 */
#include "game/gameplay/CameraShake.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/MathUtil.h"
#include "engine/render/Camera.h"

namespace game {

void CameraShake::OnCreate() {
  originalPosition = transform().localPosition();
}

void CameraShake::ConstantShake(float amount) {
  engine::Transform* target = cam.Get();
  if (target == nullptr) return;
  if (amount <= 0.0F) {
    target->SetLocalPosition(originalPosition);
    return;
  }
  const float t = engine::Time::time();
  // Two triangle waves of different periods, so the offset wanders instead of circling.
  shake.x = amount * 3.0F * (engine::PingPong(t * 25.0F / 3.0F, 2.0F) - 1.0F) * 0.25F;
  // PingPong runs 0..2, so less 1 it swings between -1 and 1: for amount 1, y stays within 0.25
  // and x within 0.75, and y swings three times as fast.
  shake.y = (engine::PingPong(t * 25.0F, 2.0F) - 1.0F) * amount * 0.25F;
  target->SetLocalPosition({shake.x / 10.0F, shake.y / 10.0F, 0.0F});
}

void CameraShake::SetFOV(float fov) {
  if (engine::Camera* camera = camComponent.Get()) camera->fieldOfView = fov;
}

}  // namespace game
