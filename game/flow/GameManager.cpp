/*
 * Remembers the car it is given, then passes it to the camera.
 */
#include "game/flow/GameManager.h"

namespace game {

void GameManager::SetCar(engine::Ref<kit::VehicleController> vehicle) {
  car_ = vehicle;
  carCamera->Initialize(vehicle);
}

}  // namespace game
