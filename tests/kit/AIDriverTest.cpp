/*
 * Checks how an AI driver component feeds its car and where its tuning values come from. Values
 * written to the driver's public outputs are copied to the car's input at a physics step, with the
 * range applied on the way, and they take precedence over the player's controls until the driver
 * is destroyed. Tuning getters read the assigned settings object, or the kit defaults if there is
 * none. Speeds are kept in metres per second and converted on request.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "kit/AIDriver.h"
#include "kit/AISettings.h"
#include "kit/SpeedUnit.h"
#include "tests/kit/KitFixture.h"

namespace kit_tests {
namespace {

using AIDriverTest = KitTest;

// A pursuit-style settings asset, to show drivers can read settings of their own.
struct ChaseSettings : kit::AISettings {
  float giveUpDistance = 200.0F;
};

TEST_F(AIDriverTest, OutputsWrittenInAFrameReachTheCarAtTheNextPhysicsStep) {
  kit::CarController& car = SpawnCar();
  auto& driver = car.gameObject().AddComponent<kit::AIDriver>();
  Step(3);  // the driver starts and attaches
  ASSERT_EQ(driver.car(), &car);
  ASSERT_EQ(car.aiDriver(), &driver);

  driver.steering = 0.5F;
  driver.throttle = 2.0F;  // beyond the range: the car takes it clamped
  driver.handbrake = true;
  EXPECT_EQ(car.input().steering, 0.0F) << "applied before a physics step";

  // A frame need not contain a physics step, so frames are run until the step count moves.
  // Checking after a single frame could come too early.
  const std::int64_t before = PhysicsSteps();
  while (PhysicsSteps() == before)
    Step();
  EXPECT_EQ(car.input().steering, 0.5F);
  EXPECT_EQ(car.input().throttle, 1.0F);
  EXPECT_TRUE(car.input().handbrake);
}

TEST_F(AIDriverTest, AIDriverOverridesThePlayerControlsOfItsCar) {
  kit::CarController& car = SpawnCar();
  car.playerControlled = true;
  // The player's input is shared state and is set to full throttle, so the driver's -0.25 can
  // reach the car only by overriding it.
  kit::InputModel::player().throttle = 1.0F;
  auto& driver = car.gameObject().AddComponent<kit::AIDriver>();
  driver.throttle = -0.25F;
  RunPhysics(0.2F);
  EXPECT_EQ(car.input().throttle, -0.25F);

  // The driver is destroyed while the player's throttle is still 1.0, so that value must come back
  // once the car has let go of its driver.
  engine::Destroy(driver);
  RunPhysics(0.2F);
  EXPECT_EQ(car.aiDriver(), nullptr);
  EXPECT_EQ(car.input().throttle, 1.0F) << "back to the player's controls";
}

TEST_F(AIDriverTest, SettingsComeFromTheAssetOrTheKitDefaults) {
  kit::CarController& car = SpawnCar();
  auto& driver = car.gameObject().AddComponent<kit::AIDriver>();
  const kit::AISettings defaults;
  EXPECT_EQ(driver.MinSpeed(), defaults.minSpeed);
  EXPECT_EQ(driver.SteerMultiplier(), defaults.steerMultiplier);

  auto chase = std::make_shared<ChaseSettings>();
  // Each field gets a different value, so a getter that reads the wrong field fails.
  chase->minSpeed = 7.0F;
  chase->maxSpeed = 42.0F;
  chase->stuckWaitTime = 1.0F;
  chase->reversingTime = 2.0F;
  chase->resetWindow = 3.0F;
  chase->targetPointOffset = 4.0F;
  chase->targetPointSpeedFactor = 5.0F;
  chase->turnPredictionOffset = 6.0F;
  chase->turnPredictionSpeedFactor = 8.0F;
  chase->lookAngleSpeedFactor = 9.0F;
  chase->steerMultiplier = 10.0F;
  driver.settings = chase;
  EXPECT_EQ(driver.MinSpeed(), 7.0F);
  EXPECT_EQ(driver.MaxSpeed(), 42.0F);
  EXPECT_EQ(driver.StuckWaitTime(), 1.0F);
  EXPECT_EQ(driver.ReversingTime(), 2.0F);
  EXPECT_EQ(driver.ResetWindow(), 3.0F);
  EXPECT_EQ(driver.TargetPointOffset(), 4.0F);
  EXPECT_EQ(driver.TargetPointSpeedFactor(), 5.0F);
  EXPECT_EQ(driver.TurnPredictionOffset(), 6.0F);
  EXPECT_EQ(driver.TurnPredictionSpeedFactor(), 8.0F);
  EXPECT_EQ(driver.LookAngleSpeedFactor(), 9.0F);
  EXPECT_EQ(driver.SteerMultiplier(), 10.0F);
  // The driver holds its settings through a pointer to the base type. The cast succeeds only if
  // the very object assigned is kept, not a copy cut down to the base, and giveUpDistance still
  // has its default.
  const auto* own = dynamic_cast<const ChaseSettings*>(driver.settings.get());
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->giveUpDistance, 200.0F);
}

TEST_F(AIDriverTest, SettingSpeedsAreMetresPerSecondAndConvertToTheCarsUnit) {
  kit::CarController& car = SpawnCar();
  auto& driver = car.gameObject().AddComponent<kit::AIDriver>();
  auto settings = std::make_shared<kit::AISettings>();
  settings->minSpeed = 10.0F;  // m/s
  settings->maxSpeed = 25.0F;
  driver.settings = settings;
  // 10 m/s × 3.6 = 36 km/h, the unit used while there is no car to ask.
  EXPECT_NEAR(driver.MinSpeedPerHour(), 36.0F, 1e-4F) << "km/h before the driver has a car";
  RunPhysics(0.1F);
  ASSERT_EQ(driver.vehicle(), &car);
  car.speedUnit = kit::SpeedUnit::kMilesPerHour;
  // 25 m/s × 2.23694 is about 55.923 mph. Converting back with the car's unit must give 25 again,
  // as the last check does.
  EXPECT_NEAR(driver.MaxSpeedPerHour(), 55.923F, 1e-2F);
  // A game setting of 90 km/h is 25 m/s, whatever the unit the car shows.
  EXPECT_NEAR(kit::MetresPerSecond(90.0F, kit::SpeedUnit::kKilometresPerHour), 25.0F, 1e-5F);
  EXPECT_NEAR(kit::MetresPerSecond(driver.MaxSpeedPerHour(), car.speedUnit), 25.0F, 1e-4F);
}

}  // namespace
}  // namespace kit_tests
