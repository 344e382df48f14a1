#pragma once

#include <cstdint>
#include <tuple>

#include "engine/core/Record.h"

namespace game {

// Presentation of a networked object: its colour (8 bits a channel) and a freshness count.
struct CustomizableProps {
  struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    static constexpr auto Fields() {
      return std::tuple{engine::Field("r", &Color32::r), engine::Field("g", &Color32::g),
                        engine::Field("b", &Color32::b), engine::Field("a", &Color32::a)};
    }
  };

  Color32 color;
  std::int32_t fresh = 0;

  static constexpr auto Fields() {
    return std::tuple{engine::Field("color", &CustomizableProps::color),
                      engine::Field("fresh", &CustomizableProps::fresh)};
  }
};

}  // namespace game
