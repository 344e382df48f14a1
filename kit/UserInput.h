#pragma once

#include "engine/core/Component.h"
#include "engine/core/math/Vector2.h"
#include "kit/VehicleInput.h"

namespace kit {

// Base of the player's input component: every frame it reads the keyboard and the on-screen
// touch zones and the game pad through the engine's input and writes the kit's input model,
// which player-controlled vehicles drive by. Keys are the player's bindings
// (engine::KeyBindings: W/S or Up/Down throttle and brake, A/D or Left/Right steering, Space
// handbrake, Left Shift boost by default). The pad: left stick steering, right trigger
// throttle, left trigger brake, A handbrake, X boost.
class UserInput : public engine::Component {
 public:
  // A screen area in shares of the screen size, from the bottom left.
  struct Zone {
    engine::Vector2 min;
    engine::Vector2 max;
    bool Contains(engine::Vector2 share) const {
      return share.x >= min.x && share.x <= max.x && share.y >= min.y && share.y <= max.y;
    }
  };

  float cameraRotateSensitivity = 1.0F;  // multiplier on camera drags
  bool useKeyboard = true;
  bool useTouch = true;
  bool usePad = true;
  Zone steerLeftZone{{0.0F, 0.0F}, {0.12F, 0.35F}};
  Zone steerRightZone{{0.12F, 0.0F}, {0.24F, 0.35F}};
  Zone brakeZone{{0.76F, 0.0F}, {0.88F, 0.35F}};
  Zone throttleZone{{0.88F, 0.0F}, {1.0F, 0.35F}};
  Zone handbrakeZone{{0.76F, 0.35F}, {0.88F, 0.55F}};
  Zone boostZone{{0.88F, 0.35F}, {1.0F, 0.55F}};

  // The controls read this frame.
  const VehicleInput& controls() const { return controls_; }

 protected:
  void Update() override;
  // The player's controls stop with the component.
  void OnDisable() override;

 private:
  VehicleInput ReadKeyboard() const;
  VehicleInput ReadTouches() const;
  VehicleInput ReadPad() const;
  VehicleInput controls_;
};

}  // namespace kit
