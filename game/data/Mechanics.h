#pragma once

#include <tuple>

#include "engine/core/Record.h"

namespace game {

// Indices into the lists of the mechanical-tier catalog.
struct Mechanics {
  int engine = 0;        // into engines
  int transmission = 0;  // into transmissions
  int steer = 0;         // into steers
  int wheels = 0;        // into wheels
  int tires = 0;         // into tires

  static constexpr auto Fields() {
    return std::tuple{::engine::Field("engine", &Mechanics::engine),
                      ::engine::Field("transmission", &Mechanics::transmission),
                      ::engine::Field("steer", &Mechanics::steer),
                      ::engine::Field("wheels", &Mechanics::wheels),
                      ::engine::Field("tires", &Mechanics::tires)};
  }
  bool operator==(const Mechanics&) const = default;
};

}  // namespace game
