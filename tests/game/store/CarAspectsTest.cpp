/*
 * Checks that showing a car on the panel fills the gauge image to the car's transport capacity
 * divided by 1000, held between 0 and 1.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "game/store/CarAspects.h"
#include "game/store/SellingCar.h"
#include "tests/support/EngineFixture.h"

namespace {

class CarAspectsTest : public testing_support::EngineTest {};

TEST_F(CarAspectsTest, GaugeFillsWithCapacityOverAThousandWithinZeroToOne) {
  engine::GameObject& go = engine::GameObject::Create("Aspects");
  auto& aspects = go.AddComponent<game::CarAspects>();
  aspects.capacity =
      engine::GameObject::Create("Gauge", &go.transform()).AddComponent<engine::Image>();
  // 250 / 1000 gives 0.25, while 2500 would give 2.5 and -10 would give -0.01, so both limits are
  // reached.
  const std::vector<std::pair<float, float>> cases{
      {250.0F, 0.25F}, {1000.0F, 1.0F}, {0.0F, 0.0F}, {2500.0F, 1.0F}, {-10.0F, 0.0F}};
  for (const auto& [capacity, fill] : cases) {
    game::SellingCar car;
    car.transportCapacity = capacity;
    aspects.Active(car);
    EXPECT_FLOAT_EQ(aspects.capacity->fillAmount(), fill) << capacity;
  }
}

}  // namespace
