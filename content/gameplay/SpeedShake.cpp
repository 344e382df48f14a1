/*
 * Sets the camera's constant shake every frame from the speed of the chase camera's target car,
 * using zero speed when there is none.
 */
#include "content/gameplay/SpeedShake.h"

#include "engine/core/math/MathUtil.h"
#include "game/car/CustomCarController.h"
#include "game/gameplay/CameraShake.h"
#include "game/gameplay/CarCamera.h"

namespace content {

void SpeedShake::Update() {
  game::CameraShake* camera = shake.Get();
  if (camera == nullptr) return;
  const game::CustomCarController* car = Mavren::CarCamera::carTarget.Get();
  const float v = car != nullptr ? car->currentSpeed() : 0.0F;
  // At 41.5 m/s the default fields give 13.5 / 27 = 0.5, so a shake of 0.75.
  camera->ConstantShake(amount * engine::Clamp01((v - fromSpeed) / (fullSpeed - fromSpeed)));
}

}  // namespace content
