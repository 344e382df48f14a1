#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/math/Vector3.h"
#include "engine/input/KeyCode.h"
#include "kit/PlayerInitializer.h"

namespace content {

// Puts the player's vehicle back on its wheels when the reset key goes down (the player's
// binding, R by default) or the pad's Y, for a car that rolled
// over or got stuck. Told of each new car as a player initialiser (the city drive's target
// manager does that), or given `vehicle` directly (the test drive). Where the scene gives road
// points, a car boxed in by other vehicles (police halt against it, and against a wall that
// pins it for good) goes to the nearest clear road point instead, facing along the road.
class ResetOnKey : public kit::PlayerInitializer {
 public:
  struct RoadPoint {
    engine::Vector3 position;  // on the road surface
    float heading = 0.0F;      // degrees about the vertical, the way the road runs
  };

  std::vector<RoadPoint> roadPoints;  // empty: always put back where it stands
  float minimumMove = 15.0F;          // m a boxed-in car is moved at least
  // Told of the car again after each reset (the chase camera starts behind it once more).
  std::vector<engine::Ref<kit::PlayerInitializer>> retell;

  // The reset the key does.
  void ResetVehicle();

 protected:
  void Update() override;

 private:
  bool BoxedIn() const;
  void MoveToClearRoad(kit::VehicleController& car) const;
  bool Clear(engine::Vector3 position, float heading) const;
};

}  // namespace content
