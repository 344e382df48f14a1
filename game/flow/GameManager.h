#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/data/SaveManager.h"
#include "kit/CameraController.h"
#include "kit/VehicleController.h"

namespace game {

// Hands the player's car to the chase camera.
class GameManager : public engine::Component {
 public:
  engine::Ref<SaveManager> manager;
  engine::Ref<kit::CameraController> carCamera;

  // The vehicle last handed over (nothing in the game reads it).
  engine::Ref<kit::VehicleController> car() const { return car_; }
  // Initialises the camera controller with `vehicle`.
  void SetCar(engine::Ref<kit::VehicleController> vehicle);

 private:
  engine::Ref<kit::VehicleController> car_;
};

}  // namespace game
