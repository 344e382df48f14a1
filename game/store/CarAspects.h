#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "game/store/SellingCar.h"

namespace game {

// The store's capacity gauge: fills with the car's transport capacity over 1000.
class CarAspects : public engine::Component {
 public:
  engine::Ref<engine::Image> capacity;

  static constexpr float kFullCapacity = 1000.0F;

  // The image keeps the fraction within 0..1.
  void Active(const SellingCar& car);
};

}  // namespace game
