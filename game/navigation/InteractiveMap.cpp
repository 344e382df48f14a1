/*
 * Drags and pinches change only the targets `pos` and `size`; Update moves the transform towards
 * them each frame.
 */
#include "game/navigation/InteractiveMap.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/MathUtil.h"

namespace game {

void InteractiveMap::OnEnable() {
  size = engine::Vector3::One() * kRestScale;
  pos = engine::Vector3::Zero();
  transform().SetLocalScale(engine::Vector3::One() * kOpenScale);
}

void InteractiveMap::OnDrag(engine::Vector2 v) {
  const engine::Vector3 local = transform().localPosition();
  const float step = kDragSpeed * engine::Time::deltaTime() * dragSensitivity;
  // The axes are crossed because `v` carries the vertical finger move in x. The step starts from
  // the current position, not from the previous target.
  pos = {engine::Clamp(local.x - v.y * step, -kPanLimit, kPanLimit),
         engine::Clamp(local.y - v.x * step, -kPanLimit, kPanLimit), local.z};
}

void InteractiveMap::OnPinch(float v) {
  size = {engine::Clamp(size.x - v, kMinScale, kMaxScale),
          engine::Clamp(size.y - v, kMinScale, kMaxScale),
          engine::Clamp(size.z - v, kMinScale, kMaxScale)};
}

void InteractiveMap::Update() {
  // At 5 per second a 0.02 s frame covers a tenth of the remaining way; the clamp stops frames
  // over 0.2 s from overshooting.
  const float t = engine::Clamp01(engine::Time::deltaTime() * smoothness);
  engine::Transform& self = transform();
  self.SetLocalPosition(engine::Vector3::Lerp(self.localPosition(), pos, t));
  self.SetLocalScale(engine::Vector3::Lerp(self.localScale(), size, t));
}

}  // namespace game
