#pragma once

#include <memory>

#include "content/cars/CarFactory.h"
#include "game/store/GameStoreScriptable.h"

namespace content {

// The store catalog "Store/GameStore" with its "model" names resolved to the factory's car
// models (by model name). Throws std::runtime_error when the catalog cannot be read.
std::shared_ptr<const game::GameStoreScriptable> LoadStoreCatalog(
    const std::shared_ptr<const CarFactory>& factory);

}  // namespace content
