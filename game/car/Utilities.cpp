/*
 * Limits an index to a list: for length 5, 7 becomes 4 and -2 becomes 0.
 */
#include "game/car/Utilities.h"

#include <algorithm>
#include <stdexcept>

namespace game {

int Utilities::RangeClamp(int length, int value) {
  // Checked first because std::clamp needs ordered bounds, and length 0 would give 0 and -1.
  if (length < 1) throw std::out_of_range("RangeClamp: the list is empty");
  return std::clamp(value, 0, length - 1);
}

}  // namespace game
