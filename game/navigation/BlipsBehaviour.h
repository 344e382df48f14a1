#pragma once

#include "engine/core/Ref.h"
#include "game/navigation/BlipPoint.h"
#include "kit/SingleInstance.h"

namespace game {

// The scene's coordinator of the places' blips.
class BlipsBehaviour : public kit::SingleInstance<BlipsBehaviour> {
 public:
  engine::Ref<BlipPoint> carShopBlip;  // the car shop's place
};

}  // namespace game
