#pragma once

#include "engine/input/KeyCode.h"
#include "kit/PlayerInitializer.h"

namespace content {

// Puts the player's vehicle back on its wheels when a key goes down (R), for a car that rolled
// over or got stuck. Told of each new car as a player initialiser (the city drive's target
// manager does that), or given `vehicle` directly (the test drive).
class ResetOnKey : public kit::PlayerInitializer {
 public:
  engine::KeyCode key = engine::KeyCode::kR;

 protected:
  void Update() override;
};

}  // namespace content
