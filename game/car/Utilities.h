#pragma once

namespace game {

// Small helpers shared by the car code.
class Utilities {
 public:
  // `value` limited to 0..length − 1. Throws std::out_of_range for a length below 1: there is
  // no index to give for an empty list.
  static int RangeClamp(int length, int value);
};

}  // namespace game
