#pragma once

#include <string>
#include <tuple>

#include "engine/core/Record.h"
#include "engine/core/math/Vector2.h"

namespace game {

// One page of the tutorial.
struct TutorialItem {
  std::string name;
  engine::Vector2 hintPosition;  // screen pixels of the hint arrow; zero: no arrow for it
  std::string description;       // the dialog text

  static constexpr auto Fields() {
    return std::tuple{engine::Field("name", &TutorialItem::name),
                      engine::Field("hintPosition", &TutorialItem::hintPosition),
                      engine::Field("description", &TutorialItem::description)};
  }
};

}  // namespace game
