#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace game {

// The minimap: follows `target` (the player's car, given by the target manager) and draws the
// route and the places' icons over the city's map picture.
class MinimapController : public engine::Component {
 public:
  engine::Ref<engine::Transform> target;  // the player's car
};

}  // namespace game
