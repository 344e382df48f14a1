/*
 * Loads the shop catalog and checks that its models build into player cars, that entry 0 is free
 * and that a bad index leads to entry 0. Loading takes a function that turns a model name into a
 * prefab, and gives no catalog at all when the names can't be resolved or the asset doesn't exist.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "content/cars/CarFactory.h"
#include "content/cars/StoreCatalog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Prefab.h"
#include "game/car/CustomCarController.h"
#include "game/store/GameStoreScriptable.h"
#include "tests/support/EngineFixture.h"

namespace {

using game::GameStoreScriptable;

class GameStoreScriptableTest : public testing_support::EngineTest {};

TEST_F(GameStoreScriptableTest, ShippedCatalogBuildsPlayerCarsAndStartsWithAFreeCar) {
  const auto factory = std::make_shared<const content::CarFactory>();
  const auto catalog = content::LoadStoreCatalog(factory);
  ASSERT_GE(catalog->cars.size(), 6U);
  EXPECT_EQ(catalog->cars[0].price, 0);
  for (const game::SellingCar& car : catalog->cars) {
    engine::GameObject& built = car.model.build(nullptr);
    EXPECT_NE(built.GetComponent<game::CustomCarController>(), nullptr) << car.name;
    engine::Destroy(built);
  }
}

TEST_F(GameStoreScriptableTest, UnknownModelOrMissingAssetGivesNoCatalog) {
  // An empty prefab is how the function says that it doesn't know a name.
  const auto none = [](const std::string&) { return engine::Prefab{}; };
  EXPECT_FALSE(GameStoreScriptable::Load(GameStoreScriptable::kAssetName, none).has_value());
  // Accepts every name, so the missing asset is the only reason left for the next Load to fail.
  const auto any = [](const std::string& name) {
    return engine::Prefab{name, [](engine::Transform* parent) -> engine::GameObject& {
                            return engine::GameObject::Create("Car", parent);
                          }};
  };
  EXPECT_FALSE(GameStoreScriptable::Load("Store/NoSuchCatalog", any).has_value());
  EXPECT_TRUE(GameStoreScriptable::Load(GameStoreScriptable::kAssetName, any).has_value());
}

TEST_F(GameStoreScriptableTest, IndexOutsideTheCatalogFallsBackToTheStarterCar) {
  GameStoreScriptable catalog;
  // Three entries make 0 to 2 valid; 3 and -1 are the nearest indexes outside.
  catalog.cars.resize(3);
  EXPECT_EQ(catalog.SafeIndex(2, "SelectedCar"), 2);
  EXPECT_EQ(catalog.SafeIndex(3, "SelectedCar"), 0);
  EXPECT_EQ(catalog.SafeIndex(-1, "SelectedCar"), 0);
}

}  // namespace
