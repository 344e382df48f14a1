#pragma once

namespace kit {

// The controls a vehicle drives by, whoever gives them (the player or an AI driver).
struct VehicleInput {
  float steering = 0.0F;  // −1 full left … 1 full right
  float throttle = 0.0F;  // 1 full throttle … −1 full brake, reversing once stopped
  bool handbrake = false;
  bool boost = false;  // only an engine with the boost fitted reacts
};

}  // namespace kit
