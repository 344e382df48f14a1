#pragma once

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "game/car/WheelData.h"

namespace kit {
class Wheel;
}

namespace game {

// One wheel set-up tier: a WheelData per wheel of the car, in the car's wheel order.
struct CarWheel {
  std::string engineTitle;         // title
  std::vector<WheelData> content;  // one per wheel

  CarWheel() = default;
  // The title and one WheelData captured from each wheel, in order (empty entries throw).
  CarWheel(std::string title, const std::vector<engine::Ref<kit::Wheel>>& wheels);
};

}  // namespace game
