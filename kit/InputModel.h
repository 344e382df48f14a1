#pragma once

#include "kit/VehicleInput.h"

namespace kit {

// The player's current controls, written by the user-input component of the scene and read
// by every player-controlled vehicle at each physics step. One per run, like the keyboard.
class InputModel {
 public:
  static VehicleInput& player();
  // Back to no controls (between scenes and tests).
  static void Reset();
};

}  // namespace kit
