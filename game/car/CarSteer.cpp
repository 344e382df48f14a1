/*
 * Builds a steering tier; a null configuration is stored as it is.
 */
#include "game/car/CarSteer.h"

#include <utility>

namespace game {

CarSteer::CarSteer(std::string title, std::shared_ptr<kit::SteerConfig> config)
    : engineTitle(std::move(title)), content(std::move(config)) {}

}  // namespace game
