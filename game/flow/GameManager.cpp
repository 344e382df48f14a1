#include "game/flow/GameManager.h"

#include <utility>

namespace game {

void GameManager::SetCar(engine::Ref<kit::VehicleController> vehicle) {
  car_ = vehicle;
  carCamera->Initialize(std::move(vehicle));
}

}  // namespace game
