#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Vector3.h"
#include "game/car/InertialMovement.h"
#include "kit/BikeController.h"

namespace game {

// The wheelie of a two-wheeled vehicle: the visual model hangs under a pivot kept at the rear
// wheel and rises with the rear wheel's drive torque toward 100 degrees; each landing gives
// the body one pitch kick, and a crash brings the front down quickly.
class Whellie : public engine::Component {
 public:
  static constexpr float kLandingKick = 250.0F;  // N·m·s about the vehicle's right axis
  static constexpr float kCrashBrake = 100.0F;   // degrees per second of fall after a crash

  InertialMovement movement{0.0F, 10.0F, 0.0F, 5.0F};  // its Velocity is the angle, degrees
  engine::Ref<kit::BikeController> bikeController;     // the vehicle
  float rotationSpeed = 30.0F;                         // degrees/s of rise at full torque
  engine::Ref<engine::Transform> view;                 // the visual model, hung under the pivot
  engine::Ref<engine::Transform> pivotPoint;           // kept at the rear wheel
  engine::Vector3 eul;                                 // local Euler angles of the pivot
  float currentTorque = 0.0F;                          // smoothed throttle share, 0..1
  float damping = 0.0F;                                // last angle, degrees
  engine::Vector3 lastfWheelPos;                       // unused
  float sum = 0.0F;                                    // unused
  bool impulse = false;                                // the landing kick has been given

  // Eases the pivot's pitch toward `target` degrees (angle interpolation, factor frame time
  // × 50); a negative pitch is first set to 0.
  void WheelieForce(float target);

 protected:
  void Start() override;
  void Update() override;

 private:
  void OnPivot();
  void OnWheelie(float dt);
};

}  // namespace game
