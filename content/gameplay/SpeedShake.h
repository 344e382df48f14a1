#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {
class CameraShake;
}

namespace content {

// Shakes the chase camera at high speed, more the faster the player's car goes.
class SpeedShake : public engine::Component {
 public:
  engine::Ref<game::CameraShake> shake;
  float fromSpeed = 28.0F;  // m/s where the shake sets in
  float fullSpeed = 55.0F;  // m/s where it is full
  float amount = 1.5F;      // the shake at full speed

 protected:
  void Update() override;
};

}  // namespace content
