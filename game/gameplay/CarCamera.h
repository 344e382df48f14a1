#pragma once

#include "engine/core/Ref.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "kit/PlayerInitializer.h"

namespace game {
class CustomCarController;
class CustomInput;
class VirtualCamera;
}  // namespace game

namespace Mavren {

// The chase camera: a rig that eases after the player's car, leans into drifts, swings round
// when reversing, widens its view with speed and turns with a finger drag that returns behind
// the car once the finger has been off for a while. A virtual camera on the rig renders.
class CarCamera : public kit::PlayerInitializer {
 public:
  // The car followed; also where the score system finds the player's car.
  static engine::Ref<game::CustomCarController> carTarget;

  engine::Ref<game::VirtualCamera> virtualCamera;  // child of the rig
  float ySmoothness = 4.0F;                        // 1/s, yaw follow at speed
  float currentYSmoothness = 0.0F;                 // ySmoothness scaled by speed
  float dragCooldown = 0.0F;                       // s before a finger offset returns
  engine::Vector2 dragAmount;                      // degrees of finger offset (x pitch, y yaw)
  float driftTiltAmount = 1.0F;                    // divisor of the drift roll
  float cameraHeight = 0.5F;                       // m, virtual camera above the rig
  float cameraDistance = 0.5F;                     // m, virtual camera behind the rig
  float cameraXAngle = 15.0F;                      // degrees added to the car's pitch
  engine::Vector3 currentAngle;                    // degrees, smoothed (pitch, yaw, roll)
  engine::Vector3 pivotAngle;                      // degrees; y is the swing
  float targetPivotAngle = 0.0F;                   // degrees the swing eases toward
  engine::Vector3 currentCamPosition;              // the rig position
  engine::Ref<game::CustomInput> input;            // camera-rotate sensitivity

  static constexpr float kDragHoldSeconds = 1.5F;
  static constexpr float kDragReturnRate = 500.0F;   // degrees/s at full return speed
  static constexpr float kReverseSwingSpeed = 2.0F;  // m/s
  static constexpr float kPadLookRate = 360.0F;      // drag pixels/s at full right stick
  // Looking further off the car's heading than kRecoverFromAngle while driving forward faster
  // than kRecoverSpeed, the rig follows faster, at the full ySmoothness once kRecoverSpan
  // degrees further off: after a spin it comes back behind the car at once instead of at the
  // crawl of the car's low speed.
  static constexpr float kRecoverFromAngle = 15.0F;  // degrees
  static constexpr float kRecoverSpan = 45.0F;       // degrees
  static constexpr float kRecoverSpeed = 1.0F;       // m/s

  // Follows `vehicle` from now on (empty when it is not the game's car controller), starting
  // straight behind it whichever way it faces.
  bool Initialize(engine::Ref<kit::VehicleController> vehicle) override;
  // A finger drag: turns the rig and holds the offset for 1.5 s.
  void OnDrag(engine::Vector2 delta);

 protected:
  void Start() override;
  void Update() override;

 private:
  void Follow(const game::CustomCarController& car, float dt);
  void SnapBehind(const game::CustomCarController& car);
};

}  // namespace Mavren
