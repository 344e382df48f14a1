/*
 * Builds an engine tier; centerOfMass keeps its default until set separately.
 */
#include "game/car/CarEngine.h"

#include <utility>

namespace game {

CarEngine::CarEngine(std::string title, std::shared_ptr<kit::EngineConfig> config)
    : engineTitle(std::move(title)), content(std::move(config)) {}

}  // namespace game
