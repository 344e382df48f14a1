#pragma once

#include "engine/core/Component.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"

namespace game {

// The full-screen map: one finger pans it, two fingers zoom it, and it eases towards where the
// fingers put it. It opens zoomed in and eases out to its resting size.
class InteractiveMap : public engine::Component {
 public:
  static constexpr float kOpenScale = 2.0F;
  static constexpr float kRestScale = 1.3F;
  static constexpr float kMinScale = 1.0F;
  static constexpr float kMaxScale = 2.0F;
  static constexpr float kPanLimit = 267.0F;    // local units either way from the centre
  static constexpr float kDragSpeed = 2000.0F;  // local units per drag unit per second

  engine::Vector3 size;          // scale it eases towards
  engine::Vector3 pos;           // local position it eases towards
  float smoothness = 5.0F;       // fraction of the way covered per second
  float dragSensitivity = 1.0F;  // set in the scene

  // A drag of the touch area: v = (−Δy, −Δx) ÷ 20 × its sensitivity for a finger move of
  // (Δx, Δy) pixels, so the map follows the finger. The target stays within ±kPanLimit.
  void OnDrag(engine::Vector2 v);
  // A pinch of the touch area: v = (previous − current finger distance) ÷ 25, so spreading the
  // fingers enlarges the map. The target stays within kMinScale … kMaxScale.
  void OnPinch(float v);

 protected:
  void OnEnable() override;
  void Update() override;
};

}  // namespace game
