/*
 * Checks the catalog of car parts: index clamping, capturing one wheel's set-up and feeding it
 * back, filling the catalog from a car, and loading it as an asset. The first two tests need only
 * plain values, while the fixture-based ones mostly build a standard car and read or change its
 * controller, wheels and colliders directly. Data runs from the car into WheelData or
 * MechanicParts, and in the wheel test back into a wheel. An empty list and a car with too few
 * wheels both have to end in std::out_of_range.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/physics/WheelCollider.h"
#include "game/car/MechanicParts.h"
#include "game/car/Utilities.h"
#include "game/car/WheelData.h"
#include "kit/CarController.h"
#include "kit/StandardCar.h"
#include "kit/Wheel.h"
#include "tests/game/car/CarFixture.h"

namespace game_car_tests {
namespace {

using game::MechanicParts;
using game::Utilities;

// The first argument is the list's length, not its last index: length 4 with value 7 gives 3, and
// -2 gives 0. Length 0 has no valid index to clamp to, so it must throw instead of returning 0.
TEST(RangeClampTest, LimitsToTheListAndRefusesAnEmptyOne) {
  struct Case {
    int length;
    int value;
    int expected;
  };
  for (const Case c :
       {Case{4, 7, 3}, Case{4, -2, 0}, Case{4, 2, 2}, Case{1, 5, 0}, Case{3, 0, 0}}) {
    EXPECT_EQ(Utilities::RangeClamp(c.length, c.value), c.expected)
        << "RangeClamp(" << c.length << ", " << c.value << ")";
  }
  EXPECT_THROW((void)Utilities::RangeClamp(0, 0), std::out_of_range);
}

TEST(MechanicPartsTest, ClampedGettersGiveAnEntryOfAnyNonEmptyList) {
  MechanicParts parts;
  for (const char* title : {"A", "B", "C"}) {
    parts.engines.emplace_back(title, std::make_shared<kit::EngineConfig>());
  }
  // A single tyre entry makes every index clamp to 0, so GetTire(3) gives "only". Steers and
  // wheels stay empty on purpose for the two throwing checks.
  parts.tires.emplace_back();
  parts.tires.back().title = "only";
  EXPECT_EQ(parts.GetEngine(99).engineTitle, "C");
  EXPECT_EQ(parts.GetEngine(-5).engineTitle, "A");
  EXPECT_EQ(parts.GetEngine(1).engineTitle, "B");
  EXPECT_EQ(parts.GetTire(3).title, "only");
  EXPECT_THROW((void)parts.GetSteer(0), std::out_of_range);
  EXPECT_THROW((void)parts.GetWheel(0), std::out_of_range);
}

class MechanicPartsCarTest : public CarTest {};

TEST_F(MechanicPartsCarTest, WheelDataCapturedAndFedBackLeavesWheelAndColliderUnchanged) {
  auto& car = *kit::BuildStandardCar().GetComponent<kit::CarController>();
  kit::Wheel& wheel = *car.wheels[1];
  // Values off the defaults, so a field the round trip drops shows.
  wheel.SteerPercent = 0.75F;
  wheel.DependentSuspension = true;
  wheel.MaxVisualDamageAngle = 7.5F;
  engine::WheelCollider& collider = *wheel.collider();
  collider.center = engine::Vector3{0.1F, -0.05F, 0.2F};
  collider.mass = 27.0F;
  collider.suspensionSpring = engine::JointSpring{31000.0F, 3300.0F, 0.4F};

  const game::WheelData captured(wheel);
  // Checked before feeding back, because a field missed by both the capture and the feed would
  // leave the wheel unchanged and pass the later comparisons.
  EXPECT_FLOAT_EQ(captured.SteerPercent, 0.75F);
  EXPECT_FLOAT_EQ(captured.suspensionSpring.damper, 3300.0F);
  captured.FeedWheel(wheel);
  EXPECT_EQ(game::WheelData(wheel), captured);
  EXPECT_EQ(collider.center, (engine::Vector3{0.1F, -0.05F, 0.2F}));
  EXPECT_FLOAT_EQ(collider.mass, 27.0F);
  EXPECT_FLOAT_EQ(collider.suspensionSpring.targetPosition, 0.4F);

  // Fed into another wheel, the set-up carries over whole.
  kit::Wheel& rear = *car.wheels[2];
  captured.FeedWheel(rear);
  EXPECT_EQ(game::WheelData(rear), captured);
  // Read from the wheel itself, so the check still counts if WheelData's comparison should leave
  // this flag out.
  EXPECT_FALSE(rear.DriveWheel);
}

TEST_F(MechanicPartsCarTest, AddCarSharesTheConfigurationsAndTitlesWithTheCarName) {
  engine::GameObject& root = kit::BuildStandardCar();
  root.name = "Reference";
  auto& car = *root.GetComponent<kit::CarController>();
  // Different values on different axles and in different friction directions, so mixing up front
  // with rear or forward with sideways fails below.
  car.wheels[0]->collider()->forwardFriction.stiffness = 1.3F;
  car.wheels[2]->collider()->sidewaysFriction.stiffness = 0.8F;
  MechanicParts parts;
  parts.AddCar(car);
  ASSERT_EQ(parts.engines.size(), 1U);
  EXPECT_EQ(parts.engines[0].engineTitle, "Reference");
  EXPECT_EQ(parts.engines[0].content, car.engineConfig) << "the same object, not a copy";
  EXPECT_EQ(parts.engines[0].centerOfMass, engine::Vector3::Zero());
  EXPECT_EQ(parts.transmissions[0].content, car.gearboxConfig);
  EXPECT_EQ(parts.steers[0].content, car.steerConfig);
  EXPECT_EQ(parts.wheels[0].content.size(), 4U);
  EXPECT_EQ(parts.tires[0].title, "Reference");
  EXPECT_FLOAT_EQ(parts.tires[0].frontTire.forwardFriction.stiffness, 1.3F);
  EXPECT_FLOAT_EQ(parts.tires[0].backTire.sidewaysFriction.stiffness, 0.8F);

  parts.RemoveAll();
  EXPECT_TRUE(parts.engines.empty() && parts.transmissions.empty() && parts.steers.empty() &&
              parts.wheels.empty() && parts.tires.empty());
}

// Only wheels 0 and 1 remain, but the rear tyre is taken from wheel 2. The four other lists have
// already grown by then and are not rolled back, so a caller that catches the exception holds
// lists of unequal length.
TEST_F(MechanicPartsCarTest, AddCarWithTwoWheelsFailsWithTheTyreListOneShort) {
  auto& car = *kit::BuildStandardCar().GetComponent<kit::CarController>();
  car.wheels.resize(2);
  MechanicParts parts;
  EXPECT_THROW(parts.AddCar(car), std::out_of_range);
  EXPECT_EQ(parts.engines.size(), 1U);
  EXPECT_EQ(parts.transmissions.size(), 1U);
  EXPECT_EQ(parts.steers.size(), 1U);
  EXPECT_EQ(parts.wheels.size(), 1U);
  EXPECT_TRUE(parts.tires.empty());
}

TEST_F(MechanicPartsCarTest, TheCatalogAssetLoadsOnceAndItsTiersDiffer) {
  const std::shared_ptr<MechanicParts> parts = MechanicParts::Load("Cars/MechanicParts");
  // ASSERT stops the test here, as the lines below dereference the pointer. An unknown path is
  // reported by a null result, not by an exception.
  ASSERT_NE(parts, nullptr);
  EXPECT_EQ(MechanicParts::Load("Cars/MechanicParts"), parts) << "one catalog while held";
  ASSERT_EQ(parts->engines.size(), 3U);
  EXPECT_EQ(parts->transmissions.size(), 3U);
  EXPECT_EQ(parts->steers.size(), 3U);
  EXPECT_EQ(parts->tires.size(), 3U);
  ASSERT_EQ(parts->wheels.size(), 3U);
  for (const game::CarWheel& setUp : parts->wheels)
    EXPECT_EQ(setUp.content.size(), 4U);
  EXPECT_LT(parts->GetEngine(0).content->maxTorque, parts->GetEngine(2).content->maxTorque);
  EXPECT_EQ(MechanicParts::Load("Cars/NoSuchCatalog"), nullptr);
}

}  // namespace
}  // namespace game_car_tests
