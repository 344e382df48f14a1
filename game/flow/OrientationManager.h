#pragma once

#include "engine/core/Component.h"

namespace game {

// Keeps the game in landscape: starts landscape-left and lets the device turn only between the
// two landscape sides.
class OrientationManager : public engine::Component {
 protected:
  void Start() override;
};

}  // namespace game
