#pragma once

#include <vector>

#include "engine/core/math/Vector3.h"

namespace game {
class PursuitDriver;
}
namespace kit {
class VehicleController;
}

namespace app {

// A driver's hands on the scripted keyboard, for the demo: follows a path of points with W/S
// and A/D, flat out on the straights (speeding scores), a pull of the handbrake into sharp
// corners (drifting scores), past the traffic on the other lane, and backing out when stuck
// against something.
class KeyboardPilot {
 public:
  // Police cars the pilot keeps from boxing it in, once `avoidArrest` is set (arrested once,
  // it will not stand and wait for the next arrest).
  std::vector<const game::PursuitDriver*> police;
  bool avoidArrest = false;

  void Drive(kit::VehicleController& car, const std::vector<engine::Vector3>& path,
             engine::Vector3 goal);
  // Round `centre` (a drift zone's middle): aims at a point a sixth of a turn ahead on a circle
  // of `radius`, with the handbrake pulled into the turn once the car is quick enough.
  void Circle(kit::VehicleController& car, engine::Vector3 centre, float radius);
  // Metres to the nearest police car (pursuing the car, with `pursuing`).
  float NearestPolice(engine::Vector3 at, bool pursuing) const;

  // Foot off, handbrake on: standing still.
  static void Stand();
  // Every key the pilot uses let go.
  static void Release();

 private:
  double stuck_ = 0.0;
  double escaping_ = 0.0;
  double turning_ = 0.0;
  int escapeTry_ = 0;
};

}  // namespace app
