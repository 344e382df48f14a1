/*
 * Runs an endless tween on `value` while enabled and multiplies it each frame with a scale that
 * counters the parent's zoom.
 */
#include "game/navigation/MapButton.h"

#include "engine/core/Transform.h"
#include "engine/tween/TweenState.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Graphic.h"

namespace game {

void MapButton::OnEnable() {
  CustomButton::OnEnable();
  value = kPulseLow;
  pulse = engine::Tweens::To(
              *this, [this] { return value; }, [this](float v) { value = v; }, 1.0F, kPulseSeconds)
              .Loops(-1, engine::LoopType::kYoyo);
}

void MapButton::OnDisable() {
  CustomButton::OnDisable();
  // The tween never ends by itself and its callbacks hold `this`, so it is stopped here; OnEnable
  // starts a new one.
  pulse.Kill();
}

void MapButton::Update() {
  const engine::Transform* parent = transform().parent();
  if (parent == nullptr) return;
  const engine::Vector3 s = parent->localScale();
  scale = {2.0F - 0.5F * s.x, 2.0F - 0.5F * s.y, 2.0F - 0.5F * s.z};
  if (engine::Graphic* graphic = targetGraphic().Get())
    graphic->transform().SetLocalScale(scale * value);
}

}  // namespace game
