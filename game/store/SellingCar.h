#pragma once

#include <string>

#include "engine/core/Prefab.h"
#include "engine/ui/Sprite.h"

namespace game {

// One entry of the store catalog.
struct SellingCar {
  std::string name;             // shown as is
  engine::Prefab model;         // the car model template
  int price = 0;                // coins
  float transportCapacity = 0;  // CarAspects::kFullCapacity fills the stand's bar
  engine::Sprite icon;          // small picture of the car
};

}  // namespace game
