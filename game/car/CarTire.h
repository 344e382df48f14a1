#pragma once

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "game/car/Tire.h"

namespace kit {
class Wheel;
}

namespace game {

// One tyre tier: the tyre of the two front wheels and that of the two rear wheels.
struct CarTire {
  std::string title;
  Tire frontTire;  // wheels 0 and 1
  Tire backTire;   // wheels 2 and 3

  CarTire() = default;
  // The front tyre from the collider of wheel 0, the rear one from that of wheel 2. Throws
  // std::out_of_range for fewer than three wheels, std::invalid_argument for a wheel without
  // a collider.
  CarTire(std::string title, const std::vector<engine::Ref<kit::Wheel>>& wheels);
};

}  // namespace game
