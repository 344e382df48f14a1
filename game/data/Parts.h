#pragma once

#include <tuple>

#include "engine/core/Record.h"

namespace game {

// Wheel and suspension adjustments of a car's customisation.
struct Parts {
  int wheels = 0;                // rim model, index into the wheel pack
  float wheelSize = 0.0F;        // factor; the first shape key gets 100 x this percent
  float wheelSuspension = 0.2F;  // metres of suspension travel

  static constexpr auto Fields() {
    return std::tuple{engine::Field("wheels", &Parts::wheels),
                      engine::Field("wheelSize", &Parts::wheelSize),
                      engine::Field("wheelSuspension", &Parts::wheelSuspension)};
  }
  bool operator==(const Parts&) const = default;
};

}  // namespace game
