/*
 * Follows a customisation record from its file onto a car and back. A typical test writes a record
 * under the model's tag (Z_1 for factory index 0, Z_2 for index 1), builds the car and steps the
 * engine: the first step reads the record into items, and a short delay later the tiers, wheels
 * and colours are applied. A test that changes the record in memory must do so before that delay
 * has run out. Other tests call the setters directly to pin down range checks, saving, shared
 * engine configurations and crash scoring.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Objects.h"
#include "engine/physics/Collision.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/car/Customs.h"
#include "game/car/MechanicParts.h"
#include "game/car/WheelPacks.h"
#include "game/data/Files.h"
#include "game/gameplay/ScoreSystem.h"
#include "tests/game/car/CarFixture.h"

namespace game_car_tests {
namespace {

using engine::Color;
using game::Customs;
using game::CustomsItems;
using game::Files;

// Counts the crashes the car's collisions report.
class CountingScore : public game::ScoreSystem {
 public:
  void Crash(bool force) override {
    ++crashes;
    lastForce = force;
  }
  int crashes = 0;
  // Starts true, so a check for false passes only after a Crash(false) call has really arrived.
  bool lastForce = true;
};

Color PaintOf(const Customs& customs) {
  engine::MeshRenderer& body = *customs.chassis.at(0).mesh;
  return body.materials()[0]->GetColor("_Color");
}

// One tier goes to all five mechanics. The adjusts come back in the first test as wheel model 2, a
// tyre blend shape of 40 (0.4 * 100) and a suspension distance of 0.3.
CustomsItems Record(Color paint, int tier, game::DriveMode mode = game::DriveMode::RWD) {
  CustomsItems items;
  items.colors.paint = paint;
  items.colors.wheels = Color{0.1F, 0.9F, 0.2F, 1.0F};
  items.colors.wheelMetalness = 0.3F;
  items.mechanics = game::Mechanics{tier, tier, tier, tier, tier};
  items.adjusts = game::Parts{2, 0.4F, 0.3F};
  items.driveMode = mode;
  return items;
}

// The configured paint must differ from this green, or the tests could not tell a record that was
// read from one that was not.
const Color kGreen{0.1F, 0.8F, 0.2F, 1.0F};
const Color kPurple{0.5F, 0.1F, 0.6F, 1.0F};

using CustomsTest = CarTest;

TEST_F(CustomsTest, TheSavedRecordIsOnTheCarTwoTenthsOfASecondAfterItStarts) {
  Files::WriteFile("Z_1", Record(kGreen, 2, game::DriveMode::AWD));
  Customs& customs = SpawnModel(0);
  // The colours are on from the frame the car is built; the menu's stand never shows the
  // model's configured paint first.
  EXPECT_EQ(PaintOf(customs), kGreen);
  EXPECT_EQ(customs.wheelManager->wheels[0]->rim->sharedMaterial()->GetColor("_Color"),
            (Color{0.1F, 0.9F, 0.2F, 1.0F}));
  Step();
  EXPECT_EQ(customs.savetag(), "Z_1");
  EXPECT_EQ(customs.items.colors.paint, kGreen) << "read in the start step";
  // One step is far less than the delay, so the record is already in items while the engine fitted
  // is still the one from the build.
  EXPECT_NE(customs.car->engineConfig, customs.mechanics->engines[2].content)
      << "the tiers follow 0.2 s later";
  RunUntilApplied();

  EXPECT_EQ(PaintOf(customs), kGreen);
  const game::MechanicParts& parts = *customs.mechanics;
  EXPECT_EQ(customs.car->engineConfig, parts.engines[2].content);
  EXPECT_EQ(customs.car->gearboxConfig, parts.transmissions[2].content);
  EXPECT_EQ(customs.car->steerConfig, parts.steers[2].content);
  EXPECT_EQ(customs.car->centerOfMass->localPosition(), parts.engines[2].centerOfMass);
  EXPECT_EQ(customs.car->drivenWheelCount(), 4) << "AWD, and the controller re-initialised";
  const engine::WheelCollider& front = *customs.car->wheels[0]->collider();
  EXPECT_FLOAT_EQ(front.suspensionDistance, 0.3F);
  EXPECT_FLOAT_EQ(front.forwardFriction.stiffness,
                  parts.tires[2].frontTire.forwardFriction.stiffness);
  // Entry 0 of a wheel set-up belongs to the car's wheel 0, a front wheel, which is why the
  // friction above is compared with frontTire.
  EXPECT_FLOAT_EQ(front.suspensionSpring.spring,
                  parts.wheels[2].content[0].suspensionSpring.spring);
  const game::WheelConjunct& look = *customs.wheelManager->wheels[0];
  EXPECT_EQ(look.model(), 2);
  EXPECT_EQ(look.rim->sharedMesh(), factory().wheelPack()->wheels[2].mesh);
  EXPECT_EQ(look.rim->sharedMaterial()->GetColor("_Color"), (Color{0.1F, 0.9F, 0.2F, 1.0F}));
  EXPECT_FLOAT_EQ(look.tire->GetBlendShapeWeight(0), 40.0F);
}

TEST_F(CustomsTest, ModelZeroNeverReadsAFile) {
  Files::WriteFile("Z_0", Record(kGreen, 1));
  // The id has to change before the first step, because that step reads the file. Z_0 exists on
  // disk, so an unchanged record shows that the id itself prevents the read.
  Customs& customs = SpawnModel(0, {}, [](Customs& c) { c.SetId("0"); });
  const Color configured = customs.items.colors.paint;
  RunUntilApplied();
  EXPECT_EQ(customs.savetag(), "Z_0");
  EXPECT_EQ(customs.items.colors.paint, configured);
  EXPECT_EQ(PaintOf(customs), configured);
}

TEST_F(CustomsTest, CarsOfOneModelShareTheSavedRecordAndASaveReachesTheNextCar) {
  Files::WriteFile("Z_2", Record(kGreen, 1));
  Customs& first = SpawnModel(1, {-10.0F, 0.0F, 0.0F});
  Customs& second = SpawnModel(1, {10.0F, 0.0F, 0.0F});
  RunUntilApplied();
  EXPECT_EQ(PaintOf(first), kGreen);
  EXPECT_EQ(PaintOf(second), kGreen);

  // Saving updates this car's items and the shared file, but does not touch other cars. The third
  // car turns purple only because it starts after the save.
  first.SaveCustoms(Record(kPurple, 0));
  EXPECT_EQ(first.items.colors.paint, kPurple);
  EXPECT_EQ(Files::ReadFile<CustomsItems>("Z_2").colors.paint, kPurple);
  Customs& third = SpawnModel(1, {0.0F, 0.0F, 20.0F});
  RunUntilApplied();
  EXPECT_EQ(PaintOf(third), kPurple);
  EXPECT_EQ(PaintOf(second), kGreen) << "a car already dressed keeps its look";
}

TEST_F(CustomsTest, TheDriveModeOverridesTheWheelSetUp) {
  Customs& customs = SpawnModel(0);
  // A set-up that drives the front wheels only.
  for (game::CarWheel& setUp : customs.mechanics->wheels) {
    // Marks just the front pair, in every tier's set-up, so the outcome does not depend on which
    // tier the record fits. RWD then has to turn all four flags round.
    for (std::size_t i = 0; i < setUp.content.size(); ++i)
      setUp.content[i].DriveWheel = i < 2;
  }
  customs.items.driveMode = game::DriveMode::RWD;
  RunUntilApplied();
  const kit::CarController& car = *customs.car;
  EXPECT_FALSE(car.wheels[0]->DriveWheel);
  EXPECT_FALSE(car.wheels[1]->DriveWheel);
  EXPECT_TRUE(car.wheels[2]->DriveWheel);
  EXPECT_TRUE(car.wheels[3]->DriveWheel);
  EXPECT_EQ(car.drivenWheelCount(), 2);
}

TEST_F(CustomsTest, BoostIsSharedThroughTheEngineTier) {
  Customs& a = SpawnModel(0, {-10.0F, 0.0F, 0.0F});
  Customs& b = SpawnModel(1, {10.0F, 0.0F, 0.0F});
  Step();
  a.items.improvements.boost = true;
  a.SetEngineType(2);
  // Fitting a tier writes the car's boost flag into that tier's single configuration. Here a sets
  // it to true, then b sets the same object to false, and a loses its boost without being touched.
  ASSERT_TRUE(a.car->engineConfig->boost);
  b.items.improvements.boost = false;
  b.SetEngineType(2);
  EXPECT_EQ(a.car->engineConfig, b.car->engineConfig) << "one configuration per tier";
  EXPECT_FALSE(a.car->engineConfig->boost) << "the last car to fit the tier decides";
}

TEST_F(CustomsTest, ATierOutsideItsListStopsTheApplicationAtThatStep) {
  Customs& customs = SpawnModel(0, {}, [](Customs& c) {
    // Set after the build, so the body still wears the configured paint. The engine tier 0 is
    // valid and is fitted first; steer tier 7 then throws, and the green paint is never reached.
    c.items = Record(kGreen, 0);
    c.items.mechanics.steer = 7;
  });
  const auto engineBefore = customs.car->engineConfig;
  const Color paintBefore = PaintOf(customs);
  RunUntilApplied();
  EXPECT_TRUE(log().Contains(engine::LogLevel::kException, "Steer tier 7 is outside"));
  EXPECT_EQ(customs.car->engineConfig, customs.mechanics->engines[0].content) << "step 1 ran";
  EXPECT_EQ(PaintOf(customs), paintBefore) << "later steps did not";
  (void)engineBefore;
  // Called directly, the setters throw to the caller instead of ending in the log. The two calls
  // cover both ends: a negative index, and 3, the first past the valid tyre tier 2.
  EXPECT_THROW(customs.SetEngineType(-1), std::out_of_range);
  EXPECT_THROW(customs.SetTires(3), std::out_of_range);
}

TEST_F(CustomsTest, AWheelSetUpLongerThanTheCarIsRefusedBeforeAnyWheelChanges) {
  Customs& customs = SpawnModel(0);
  Step();
  game::CarWheel& setUp = customs.mechanics->wheels[1];
  // Five entries against the car's four wheels. The 0.25 in entry 0 is a marker: if the entries
  // were copied one by one until the fifth failed, wheel 0 would already show it.
  setUp.content.resize(5);
  setUp.content[0].SteerPercent = 0.25F;
  const float before = customs.car->wheels[0]->SteerPercent;
  EXPECT_THROW(customs.SetWheel(1), std::out_of_range);
  EXPECT_FLOAT_EQ(customs.car->wheels[0]->SteerPercent, before);
}

TEST_F(CustomsTest, ADamagedFileLeavesTheConfiguredRecordIsLoggedAndCrashesStillScore) {
  engine::GameObject& scoreObject = engine::GameObject::Create("Score");
  auto& score = scoreObject.AddComponent<CountingScore>();
  // Empties the write queue so that no pending write can replace the bytes put there by hand. The
  // stream is a temporary and closes at the end of its statement, before the car is built.
  Files::Flush();
  std::ofstream(Files::GetPath("Z_1"), std::ios::binary) << "\x01\x02 not a record";
  Customs& customs = SpawnModel(0);
  const CustomsItems configured = customs.items;
  RunUntilApplied();
  EXPECT_EQ(customs.items, configured);
  EXPECT_EQ(PaintOf(customs), configured.colors.paint) << "dressed with the record it had";
  EXPECT_TRUE(log().Contains(engine::LogLevel::kException, "Customisation file Z_1"));

  ASSERT_TRUE(customs.carDamage->collisionCallback);
  customs.carDamage->collisionCallback(engine::Collision{});
  EXPECT_EQ(score.crashes, 1);
  EXPECT_FALSE(score.lastForce);
}

TEST_F(CustomsTest, CollisionsReachTheCurrentScoreSystemAndNoneIsFine) {
  Customs& customs = SpawnModel(0);
  Step();
  ASSERT_TRUE(customs.carDamage->collisionCallback);
  // The score system is looked up at each collision, not kept from the start step: this call finds
  // none and does nothing, while the one below reaches a system created after the car started.
  EXPECT_NO_THROW(customs.carDamage->collisionCallback(engine::Collision{}))
      << "no score system in the scene";
  engine::GameObject& scoreObject = engine::GameObject::Create("Score");
  auto& score = scoreObject.AddComponent<CountingScore>();
  customs.carDamage->collisionCallback(engine::Collision{});
  EXPECT_EQ(score.crashes, 1);
}

TEST_F(CustomsTest, BeforeItsStartACarReadsNoFileAndSavesToItsModelsFile) {
  Files::WriteFile("Z_1", Record(kGreen, 1));
  engine::GameObject& root = factory().Build(0);
  auto& customs = *root.GetComponent<Customs>();
  // No step has run, so the start has not happened and the load leaves items as configured. The
  // early paint seen in the first test is on the material only; items follows in the start step.
  customs.LoadCustoms();  // as the garage does right after creating a model
  EXPECT_NE(customs.items.colors.paint, kGreen);
  customs.SaveCustoms(Record(kPurple, 0));
  EXPECT_EQ(Files::ReadFile<CustomsItems>("Z_1").colors.paint, kPurple);
  EXPECT_FALSE(Files::Exits("Z_")) << "never a file without the model id";
}

TEST_F(CustomsTest, AnEmptyPaintSlotIsSkipped) {
  Customs& customs = SpawnModel(0);
  Step();
  engine::MeshRenderer& body = *customs.chassis[0].mesh;
  body.sharedMaterials().push_back(nullptr);
  // A chassis entry pairs a renderer with a material slot. This one points at the null just
  // appended, a valid slot with nothing in it, which is skipped; slot 40 below does not exist and
  // throws.
  customs.chassis.emplace_back(body, static_cast<int>(body.sharedMaterials().size()) - 1);
  EXPECT_NO_THROW(customs.SetPaintColor(kPurple));
  EXPECT_EQ(PaintOf(customs), kPurple);
  customs.chassis.emplace_back(body, 40);
  EXPECT_THROW(customs.SetPaintColor(kGreen), std::out_of_range);
}

// The tiers change how the car drives: the top engine tier reaches 100 km/h sooner.
TEST_F(CustomsTest, AHigherEngineTierReachesHundredSooner) {
  // Builds a car, times it to 100 km/h and removes it. Starting at z = -300 on ground that ends at
  // 500 leaves 800 m of run. Id "0" keeps the start step from replacing the engine tier set here.
  const auto timeTo100 = [&](int engineTier, float x) {
    Customs& customs = SpawnModel(1, {x, 0.0F, -300.0F}, [&](Customs& c) {
      c.SetId("0");  // the configured record, whatever is on disk
      c.items.mechanics.engine = engineTier;
    });
    RunUntilApplied();
    kit::CarController& car = *customs.car;
    car.input() = kit::VehicleInput{0.0F, 1.0F, false, false};
    const float taken = RunUntil(30.0F, [&] { return car.speedPerHour() >= 100.0F; });
    car.input() = kit::VehicleInput{};
    engine::Destroy(car.gameObject());
    Step();
    return taken;
  };
  const float street = timeTo100(0, -20.0F);
  const float race = timeTo100(2, 20.0F);
  // A run that never gets to 100 km/h ends at the 30 s limit, so this shows the speed was reached.
  // The next check wants a clear margin: a street time of 10 s needs a race time under 8.5 s.
  EXPECT_LT(street, 30.0F);
  EXPECT_LT(race, street * 0.85F) << "street " << street << " s, race " << race << " s";
}

}  // namespace
}  // namespace game_car_tests
