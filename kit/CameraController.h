#pragma once

#include "engine/core/math/Vector3.h"
#include "kit/PlayerInitializer.h"

namespace kit {

// A simple chase camera: trails behind the player's vehicle at a distance and height and
// looks at it. Games with a camera of their own derive from PlayerInitializer instead.
class CameraController : public PlayerInitializer {
 public:
  float distance = 6.0F;    // m behind the vehicle
  float height = 2.2F;      // m above it
  float lookHeight = 1.0F;  // m above the vehicle's origin the camera looks at
  float followRate = 6.0F;  // 1/s: share of the gap closed per second

  // Takes the vehicle (as the player initialiser does) and jumps straight behind it.
  bool Initialize(engine::Ref<VehicleController> target) override;
  // Where the camera heads for behind the vehicle, world.
  engine::Vector3 DesiredPosition() const;

 protected:
  void LateUpdate() override;

 private:
  void LookAtVehicle();
};

}  // namespace kit
