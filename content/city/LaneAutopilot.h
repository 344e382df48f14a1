#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace kit {
class CarController;
}

namespace content {

struct CityLayout;

// Drives a car along the city's lanes at about 50 km/h (30 km/h through turns), turning at
// every third junction: the player's stand-in in demos and benchmarks. Writes the car's input
// each frame, so the car must not be player controlled.
class LaneAutopilot : public engine::Component {
 public:
  std::shared_ptr<const CityLayout> city;
  engine::Ref<kit::CarController> car;

 protected:
  void Start() override;
  void Update() override;

 private:
  int next_ = -1;  // waypoint headed for
  int turns_ = 0;
};

}  // namespace content
