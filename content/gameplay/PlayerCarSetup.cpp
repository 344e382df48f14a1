/*
 * Extends the base initializer with the name, the control flag and the speed gauge of the new
 * player car.
 */
#include "content/gameplay/PlayerCarSetup.h"

#include "content/testdrive/SpeedLabel.h"
#include "engine/core/GameObject.h"
#include "kit/VehicleController.h"

namespace content {

bool PlayerCarSetup::Initialize(engine::Ref<kit::VehicleController> target) {
  const bool isCar = PlayerInitializer::Initialize(target);
  // Runs whatever the base returned; that result is only passed on.
  if (kit::VehicleController* vehicle = target.Get()) {
    vehicle->gameObject().name = kPlayerCarName;
    vehicle->playerControlled = true;
    if (SpeedLabel* gauge = speed.Get()) gauge->vehicle = target;
  }
  return isCar;
}

}  // namespace content
