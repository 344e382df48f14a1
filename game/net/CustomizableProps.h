#pragma once

#include <cstdint>
#include <tuple>

#include "engine/core/Record.h"

namespace game {

// Presentation of a networked object: its colour (8 bits a channel) and a freshness count; a
// car also shows its window tint, its rims' colour and model and its wheel size, so the
// others build it as its driver dressed it.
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

    bool operator==(const Color32&) const = default;
  };

  Color32 color;  // body paint
  std::int32_t fresh = 0;
  Color32 windows;            // window tint
  Color32 rims;               // rim colour
  std::int32_t rimModel = 0;  // index in the wheel pack
  float wheelSize = 0.0F;     // wheel size factor, as the paint shop sets it

  static constexpr auto Fields() {
    return std::tuple{engine::Field("color", &CustomizableProps::color),
                      engine::Field("fresh", &CustomizableProps::fresh),
                      engine::Field("windows", &CustomizableProps::windows),
                      engine::Field("rims", &CustomizableProps::rims),
                      engine::Field("rimModel", &CustomizableProps::rimModel),
                      engine::Field("wheelSize", &CustomizableProps::wheelSize)};
  }
  bool operator==(const CustomizableProps&) const = default;
};

}  // namespace game
