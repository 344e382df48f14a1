#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace game {

// A place in the city the player can drive into (the car shop among them).
class BlipPoint : public engine::Component {
 public:
  engine::Ref<engine::Transform> point;  // where the place shows things (the store's stand)
};

}  // namespace game
