#pragma once

#include <tuple>
#include <vector>

#include "engine/core/Record.h"
#include "game/data/Car.h"

namespace game {

// The owned cars in order of acquisition, file ".MVN_GAR".
struct Garage {
  std::vector<Car> cars;

  static constexpr auto Fields() { return std::tuple{engine::Field("cars", &Garage::cars)}; }
  bool operator==(const Garage&) const = default;
};

}  // namespace game
