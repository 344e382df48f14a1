#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace kit {

class CarController;
class VehicleController;

// Base of the components that are told of the player's vehicle when it changes (cameras,
// maps). Initialize records the vehicle and its car controller.
class PlayerInitializer : public engine::Component {
 public:
  engine::Ref<VehicleController> vehicle;  // the player's vehicle
  engine::Ref<CarController> car;          // its car controller, empty when it has none

  // Records `target` and its car controller; logs "Error initialize player: Car is null" and
  // returns false when there is no car controller.
  virtual bool Initialize(engine::Ref<VehicleController> target);
};

}  // namespace kit
