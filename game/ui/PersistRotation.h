#pragma once

#include "engine/core/Component.h"
#include "engine/core/math/Vector3.h"

namespace game {

// Keeps an object's heading and roll but never lets it pitch.
class PersistRotation : public engine::Component {
 public:
  engine::Vector3 eul;  // degrees: the Euler angles last applied

 protected:
  void Update() override;
};

}  // namespace game
