#pragma once

namespace game {

// Which axle the engine drives; saved as its integer value.
enum class DriveMode {
  FWD = 0,  // front wheels
  RWD = 1,  // rear wheels
  AWD = 2,  // all four
};

}  // namespace game
