/*
 * Checks that each car in the shipped catalog comes with a loaded picture, named after the car and
 * cut out from its background.
 */
#include <gtest/gtest.h>

#include <memory>

#include "content/cars/CarFactory.h"
#include "content/cars/StoreCatalog.h"
#include "engine/render/Texture.h"
#include "game/store/GameStoreScriptable.h"
#include "tests/support/EngineFixture.h"

namespace {

using StoreIconsTest = testing_support::EngineTest;

// The catalog's icons are the pictures the capture tool wrote: transparent round the car.
TEST_F(StoreIconsTest, EveryCatalogCarHasItsCapturedPicture) {
  const auto factory = std::make_shared<const content::CarFactory>();
  const auto catalog = content::LoadStoreCatalog(factory);
  // Without this, an empty catalog would skip the loop and pass.
  ASSERT_FALSE(catalog->cars.empty());
  for (const game::SellingCar& car : catalog->cars) {
    ASSERT_NE(car.icon.texture, nullptr) << car.name;
    const engine::Texture& picture = *car.icon.texture;
    EXPECT_EQ(picture.name, "Store/Icons/" + car.name);
    // An opaque backdrop fails the corner check, and a blank picture fails the centre one.
    EXPECT_EQ(picture.GetPixel(0, 0).a, 0.0F) << car.name;
    EXPECT_EQ(picture.GetPixel(picture.width() / 2, picture.height() / 2).a, 1.0F) << car.name;
  }
  EXPECT_FALSE(log().Contains("store icon")) << "no icon missing or broken";
}

}  // namespace
