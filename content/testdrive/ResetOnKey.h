#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/input/KeyCode.h"

namespace kit {
class VehicleController;
}

namespace content {

// Puts a vehicle back on its wheels when a key goes down (R on the test drive), for a car
// that rolled over or got stuck.
class ResetOnKey : public engine::Component {
 public:
  engine::Ref<kit::VehicleController> vehicle;
  engine::KeyCode key = engine::KeyCode::kR;

 protected:
  void Update() override;
};

}  // namespace content
