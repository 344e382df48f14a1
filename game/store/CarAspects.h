#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "game/store/SellingCar.h"

namespace game {

// The capacity bar on the store's stand; a car that carries 1000 fills it.
class CarAspects : public engine::Component {
 public:
  engine::Ref<engine::Image> capacity;

  static constexpr float kFullCapacity = 1000.0F;

  // Shows `car`'s capacity. Image::SetFillAmount clamps, so figures past either end need no
  // check here.
  void Active(const SellingCar& car);
};

}  // namespace game
