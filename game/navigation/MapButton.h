#pragma once

#include "engine/core/math/Vector3.h"
#include "engine/tween/Tween.h"
#include "game/ui/CustomButton.h"

namespace game {

// A button on the full map that pulses gently and keeps its size on screen while the map under
// it zooms (the map's scale 1 … 2 gives the button 1.5 … 1 times its size).
class MapButton : public CustomButton {
 public:
  static constexpr float kPulseLow = 0.85F;
  static constexpr float kPulseSeconds = 1.0F;

  float value = 1.0F;     // pulse factor, 0.85 … 1
  engine::Vector3 scale;  // size that makes up for the map's zoom
  engine::Tween pulse;    // the running pulse

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
};

}  // namespace game
