#pragma once

#include <memory>
#include <string>

#include "kit/GearboxConfig.h"

namespace game {

// One gearbox tier: its title and the kit's gearbox configuration, held by reference so every
// car fitted with the tier uses (and sees changes to) the same object.
struct CarTransmission {
  std::string engineTitle;  // the title of this transmission (the field is so named)
  std::shared_ptr<kit::GearboxConfig> content;

  CarTransmission() = default;
  CarTransmission(std::string title, std::shared_ptr<kit::GearboxConfig> config);
};

}  // namespace game
