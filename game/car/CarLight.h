#pragma once

#include "engine/core/Component.h"
#include "game/car/CarLightType.h"

namespace game {

// Tags a light of a car model by what it is for; no behaviour of its own.
class CarLight : public engine::Component {
 public:
  bool active = false;
  CarLightType type = CarLightType::Farol;
};

}  // namespace game
