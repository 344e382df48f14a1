#pragma once

#include <memory>
#include <string>

#include "engine/core/math/Vector3.h"
#include "kit/EngineConfig.h"

namespace game {

// One engine tier: its title and the kit's engine configuration, held by reference so every
// car fitted with the tier uses (and sees changes to) the same object.
struct CarEngine {
  std::string engineTitle;  // title
  std::shared_ptr<kit::EngineConfig> content;
  engine::Vector3 centerOfMass;  // m, local position of the car's centre-of-mass marker

  CarEngine() = default;
  CarEngine(std::string title, std::shared_ptr<kit::EngineConfig> config);
};

}  // namespace game
