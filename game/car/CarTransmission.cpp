/*
 * Builds a gearbox tier; a null configuration is stored as it is.
 */
#include "game/car/CarTransmission.h"

#include <utility>

namespace game {

CarTransmission::CarTransmission(std::string title, std::shared_ptr<kit::GearboxConfig> config)
    : engineTitle(std::move(title)), content(std::move(config)) {}

}  // namespace game
