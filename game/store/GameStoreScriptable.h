#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Prefab.h"
#include "game/store/SellingCar.h"

namespace game {

// The car catalog: the store, the in-game store, the garage and the gameplay spawner all read
// it, and a car is known everywhere by its index here. Entry 0 is the car every new player owns.
class GameStoreScriptable {
 public:
  std::vector<SellingCar> cars;

  // Turns an entry's "model" name into the template that builds it; the scenes' content layer
  // knows how cars are made, the catalog does not.
  using ModelResolver = std::function<engine::Prefab(const std::string& model)>;

  // Reads catalog asset `name` ("Store/GameStore"): {"cars": [{"name", "model", "price",
  // "transportCapacity", "icon"}]}. "icon" is an optional asset name of a PNG (without its
  // extension); a missing or broken icon leaves the sprite empty with a log line. Gives nothing
  // (logged) when the asset is missing, does not fit, is empty, or names a model `models` does
  // not know.
  static std::optional<GameStoreScriptable> Load(std::string_view name,
                                                 const ModelResolver& models);

  // `index` when it is inside the catalog; otherwise 0, logging `what` (a damaged preference or
  // save must not take the game down). The catalog must not be empty.
  int SafeIndex(int index, std::string_view what) const;

  static constexpr std::string_view kAssetName = "Store/GameStore";
};

}  // namespace game
