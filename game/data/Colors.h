#pragma once

#include <tuple>

#include "engine/core/Record.h"
#include "engine/core/math/Color.h"

namespace game {

// The colour group of a car's customisation.
struct Colors {
  engine::Color paint = engine::Color::Black();    // body
  engine::Color wheels = engine::Color::White();   // rims
  engine::Color windows = engine::Color::Black();  // window tint
  float wheelMetalness = 0.5F;                     // rim metalness, 0..1

  static constexpr auto Fields() {
    return std::tuple{engine::Field("paint", &Colors::paint),
                      engine::Field("wheels", &Colors::wheels),
                      engine::Field("windows", &Colors::windows),
                      engine::Field("wheelMetalness", &Colors::wheelMetalness)};
  }
  bool operator==(const Colors&) const = default;
};

}  // namespace game
