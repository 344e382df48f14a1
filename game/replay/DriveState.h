#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace game {

// What a drive has come to, as text the same on every build: where the player's car, the police
// and the traffic are (to the decimetre, far coarser than any build's rounding of the same
// arithmetic), the run being scored and the chase's counts. A replay that steps the same frames
// comes to the same lines; their hash is the drive's state hash.
class DriveState {
 public:
  static std::vector<std::string> Lines();
  static std::uint64_t Hash();
};

}  // namespace game
