#pragma once

#include "engine/core/Ref.h"
#include "kit/PlayerInitializer.h"

namespace content {

class SpeedLabel;

// Told of each new player car by the target manager: names it "PlayerCar" (scripts and tests
// find it by that name), hands it to the player's controls and shows its speed.
class PlayerCarSetup : public kit::PlayerInitializer {
 public:
  engine::Ref<SpeedLabel> speed;  // the speedometer

  static constexpr const char* kPlayerCarName = "PlayerCar";

  bool Initialize(engine::Ref<kit::VehicleController> target) override;
};

}  // namespace content
