#pragma once

#include "engine/core/Component.h"
#include "engine/core/math/Vector2.h"

namespace game {

// Turns its object with drags (a menu or map pivot), easing there and never pitching below
// the horizon or past 75 degrees.
class DragTransform : public engine::Component {
 public:
  engine::Vector2 orbit;  // degrees: x pitch, y yaw

  static constexpr float kMinPitch = 0.0F;
  static constexpr float kMaxPitch = 75.0F;
  static constexpr float kEaseRate = 8.0F;  // 1/s

  void OnDrag(engine::Vector2 delta);

 protected:
  void Start() override;
  void Update() override;
};

}  // namespace game
