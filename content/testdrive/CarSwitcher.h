#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace kit {
class PlayerInitializer;
class VehicleController;
}  // namespace kit

namespace content {

class CarFactory;
class ResetOnKey;
class SpeedLabel;

// Keys 1, 2 and 3 swap the driven car for car model 1, 2 or 3 at the same spot and heading;
// the camera, the speed label and the reset key follow the new car.
class CarSwitcher : public engine::Component {
 public:
  std::shared_ptr<const CarFactory> factory;
  engine::Ref<kit::VehicleController> current;
  int currentModel = 0;
  engine::Ref<kit::PlayerInitializer> chase;  // the chase camera
  engine::Ref<SpeedLabel> speed;
  engine::Ref<ResetOnKey> reset;

  // Builds model `index` where the current car stands and hands it to the camera and HUD.
  void Switch(int index);

 protected:
  void Update() override;
};

}  // namespace content
