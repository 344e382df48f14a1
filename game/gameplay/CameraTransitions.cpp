/*
 * Starts a field-of-view tween each time the component is enabled; the easing overshoots at both
 * ends.
 */
#include "game/gameplay/CameraTransitions.h"

#include "engine/render/Camera.h"
#include "engine/tween/Tweens.h"

namespace game {

void CameraTransitions::OnEnable() {
  engine::Tweens::Value(*this, kFromFov, kToFov, kSeconds, [this](float fov) {
    if (engine::Camera* camera = cam.Get()) camera->fieldOfView = fov;
  }).Ease(engine::Ease::kInOutBack);
}

}  // namespace game
