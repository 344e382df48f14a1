#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "game/car/Customs.h"
#include "game/data/CustomsItems.h"

namespace game {

// Holds the car the paint shop works on: when shown it takes the target manager's current car
// and keeps that car standing over `carPoint` (its height is its own). The paint and wheel
// editor dresses `currentCar` and records every change in `shopItems()`.
class CarShopUI : public engine::Component {
 public:
  engine::Ref<Customs> currentCar;          // the car being customised
  engine::Ref<engine::Transform> carPoint;  // where it stands

  // The record the car applies: the very `items` of `currentCar`, so what the editor records is
  // what the car is dressed with. Throws MissingReferenceError when there is no car.
  CustomsItems& shopItems() const { return currentCar->items; }

  // Moves the stand to `point` and shows the shop.
  void SetCarPoint(engine::Ref<engine::Transform> point);

 protected:
  void OnEnable() override;
  void Update() override;
};

}  // namespace game
