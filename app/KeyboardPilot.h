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
  // Drifts round `centre` (a drift zone's middle), from wherever the car comes in: on at it at
  // about 50 km/h, a pull of the handbrake with the wheel on full lock a few metres short of it,
  // then doughnuts, the handbrake pulled and let go in turn with the throttle down, which keeps
  // the tail out (the score's drift is a rear wheel sliding sideways) and the car on the spot.
  void Drift(kit::VehicleController& car, engine::Vector3 centre);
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
  bool spinning_ = false;  // the doughnuts have begun
  double spinTime_ = 0.0;  // s since they began
  double unstick_ = 0.0;   // s left backing off what the car is stuck against
};

}  // namespace app
