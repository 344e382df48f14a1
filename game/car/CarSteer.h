#pragma once

#include <memory>
#include <string>

#include "kit/SteerConfig.h"

namespace game {

// One steering tier: its title and the kit's steering configuration, held by reference so every
// car fitted with the tier uses (and sees changes to) the same object.
struct CarSteer {
  std::string engineTitle;  // title
  std::shared_ptr<kit::SteerConfig> content;

  CarSteer() = default;
  CarSteer(std::string title, std::shared_ptr<kit::SteerConfig> config);
};

}  // namespace game
