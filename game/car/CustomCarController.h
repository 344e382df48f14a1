#pragma once

#include "engine/core/GameObject.h"
#include "kit/CarController.h"

namespace game {

// The player's car: the kit's car controller with the chase camera's distance limits and a
// way to re-run the set-up after the customisation has swapped its configurations.
class CustomCarController : public kit::CarController {
 public:
  // Declared with the controller; nothing uses it yet.
  struct MinMax {
    float minimum = 0.0F;
    float maximum = 0.0F;
  };

  float _maxCameraDistance = 8.0F;          // m, farthest chase-camera distance
  float _maxCameraDistanceTrailer = 14.0F;  // m, the same with a trailer connected

  // The limit in force: the trailer one while a trailer is connected.
  float maxCameraDistance() const;
  // The kit controller's set-up again, so swapped configurations, wheel settings and driven
  // wheels take effect.
  void Reload();

  // Authoring conversion: adds a CustomCarController to `car`; a plain kit controller already
  // there hands over its settings (name, wheels, centre-of-mass marker, views, camera and
  // hitch points, steering wheel, configurations, damage object) and is removed.
  static CustomCarController& AddTo(engine::GameObject& car);
};

}  // namespace game
