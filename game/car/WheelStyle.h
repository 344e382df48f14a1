#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Color.h"
#include "game/car/WheelManager.h"

namespace game {

// One wheel look for several cars at once.
class WheelStyle : public engine::Component {
 public:
  std::vector<engine::Ref<WheelManager>> managers;
  int wheelModel = 0;                                 // editor value; nothing reads it
  float rimSize = 0.0F;                               // editor value; nothing reads it
  engine::Color wheelColor = engine::Color::White();  // editor value; nothing reads it

  // SetModel / SetSize / SetColor on every manager, in order; empty entries are skipped.
  void ChangeWheels(int value);
  void ChangeWheelSizes(float value);
  void ChangeWheelColors(engine::Color value);
};

}  // namespace game
