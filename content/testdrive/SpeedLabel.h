#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
}
namespace kit {
class VehicleController;
}

namespace content {

// Shows a vehicle's speed on a UI text, as "123 km/h", refreshed every frame.
class SpeedLabel : public engine::Component {
 public:
  engine::Ref<kit::VehicleController> vehicle;
  engine::Ref<engine::Text> label;

 protected:
  void LateUpdate() override;
};

}  // namespace content
