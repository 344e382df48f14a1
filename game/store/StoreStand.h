#pragma once

#include <optional>
#include <string_view>

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "game/car/CustomCarController.h"
#include "game/data/Car.h"
#include "game/store/SellingCar.h"

namespace game {

class GameStoreScriptable;

// What the menu store, the in-game store and the garage share about a car standing on a stand.
namespace store_stand {

// The "SelectedCar" preference: the catalog index of the car the player drives.
inline constexpr std::string_view kSelectedCarKey = "SelectedCar";

// The preference (missing reads 0), kept inside `catalog`: a damaged value logs and gives 0.
int ReadSelectedCar(const GameStoreScriptable& catalog);

// Destroys the display model and forgets it at once: the destroy itself waits for the end of
// the frame, and a store reopened within the same frame must see no model.
void DestroyModel(engine::Ref<CustomCarController>& model);

// Builds `car`'s model at the stand's pose. The reference is empty when the model is not a
// player car (that object is then not the caller's to destroy).
engine::Ref<CustomCarController> SpawnModel(const SellingCar& car, const engine::Transform& stand);

// Keeps the model over the stand's x and z; y stays the model's own so it can settle on its
// suspension.
void FollowStand(CustomCarController& model, const engine::Transform& stand);

// The first car of the saved garage of catalog index `index`, if any.
std::optional<Car> FindOwned(int index);

}  // namespace store_stand

}  // namespace game
