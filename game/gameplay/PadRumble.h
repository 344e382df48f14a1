#pragma once

#include "engine/core/Ref.h"
#include "kit/PlayerInitializer.h"

namespace game {

class CarSounds;

// Shakes the game pad with what the player's car goes through: a hard jolt for each crash the
// car's sounds count, and a light buzz, as strong as the tyre squeal, while it slides. Told of
// each new car as a player initialiser. Nothing shakes while the game is paused (its time stands).
class PadRumble : public kit::PlayerInitializer {
 public:
  float crashLow = 1.0F;   // 0..1, heavy motor on a crash
  float crashHigh = 0.6F;  // 0..1, light motor on a crash
  int crashMilliseconds = 260;
  float slideHigh = 0.45F;      // 0..1 of the light motor at the loudest squeal
  int slideMilliseconds = 120;  // renewed while the slide lasts, so it stops soon after it

  bool Initialize(engine::Ref<kit::VehicleController> target) override;

 protected:
  void Update() override;

 private:
  engine::Ref<CarSounds> sounds_;
  int impacts_ = 0;            // the car's impact count at the last look
  float slideRenewAt_ = 0.0F;  // game time, s, the slide buzz is renewed from
};

}  // namespace game
