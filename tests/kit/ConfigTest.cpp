/*
 * Checks the tuning records of the kit: the numbers they compute, how they load from JSON, and how
 * Validate repairs impossible values. The plain tests work on default-built configs, the asset
 * tests compare loaded data with those defaults, and the validation tests plant bad values and
 * read both the repaired field and the log. The last test does the same on a moving car, where the
 * check has to happen without an explicit call to Validate.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "engine/core/Record.h"
#include "engine/core/Resources.h"
#include "kit/AISettings.h"
#include "kit/EngineConfig.h"
#include "kit/GearboxConfig.h"
#include "kit/StandardCar.h"
#include "kit/SteerConfig.h"
#include "tests/engine/core/ScopedEnv.h"
#include "tests/kit/KitFixture.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempDir.h"

namespace kit_tests {
namespace {

// Turbo multiplies torque whenever it is fitted, while boost counts only if it is both fitted and
// being used. The two multiply: 1.25 times 1.5 gives 1.875 times the base.
TEST(EngineConfigTest, TurboAndBoostSwitchesChangeTheTorque) {
  struct Case {
    bool turbo;
    bool boost;
    bool boosting;
    float factor;
  };
  const kit::EngineConfig plain;
  // Measured at the peak of the curve, where torque equals maxTorque, so each factor below can be
  // compared directly.
  const float base = plain.Torque(plain.maxTorqueRpm, false);
  EXPECT_FLOAT_EQ(base, plain.maxTorque);
  for (const Case c : {Case{false, false, true, 1.0F}, Case{true, false, false, 1.25F},
                       Case{false, true, false, 1.0F}, Case{false, true, true, 1.5F},
                       Case{true, true, true, 1.25F * 1.5F}}) {
    SCOPED_TRACE(testing::Message() << c.turbo << c.boost << c.boosting);
    kit::EngineConfig config;
    config.turbo = c.turbo;
    config.boost = c.boost;
    EXPECT_FLOAT_EQ(config.Torque(config.maxTorqueRpm, c.boosting), base * c.factor);
  }
}

// The limit itself is inclusive: maxRpm still gives some torque and one rpm more gives none. Below
// idle the curve is held at its idle value, so 0 rpm pulls as hard as idleRpm.
TEST(EngineConfigTest, TorqueCurvePeaksAndCutsAtTheRevLimit) {
  const kit::EngineConfig config;
  const float peak = config.Torque(config.maxTorqueRpm, false);
  EXPECT_LT(config.Torque(config.idleRpm, false), peak);
  EXPECT_LT(config.Torque(config.maxRpm, false), peak);
  EXPECT_GT(config.Torque(config.maxRpm, false), 0.0F);
  EXPECT_EQ(config.Torque(config.maxRpm + 1.0F, false), 0.0F);
  EXPECT_EQ(config.Torque(0.0F, false), config.Torque(config.idleRpm, false));
}

// Forward gears count from 1, so gear 1 is the first list entry and gearCount() the last. Neutral
// and a gear past the end both give 0 rather than reading outside the list.
TEST(GearboxConfigTest, RatioOfEachGear) {
  const kit::GearboxConfig box;
  EXPECT_EQ(box.Ratio(1), box.gearRatios.front());
  EXPECT_EQ(box.Ratio(box.gearCount()), box.gearRatios.back());
  EXPECT_EQ(box.Ratio(-1), box.reverseRatio);
  EXPECT_EQ(box.Ratio(0), 0.0F);
  EXPECT_EQ(box.Ratio(box.gearCount() + 1), 0.0F);
}

// The lock falls linearly from maxSteerAngle at rest to highSpeedSteerAngle at highSpeed and stays
// there beyond it. Half of highSpeed therefore gives the mean of the two angles. The sign of the
// speed is ignored, so reversing narrows the lock as well.
TEST(SteerConfigTest, LockNarrowsWithSpeed) {
  const kit::SteerConfig steer;
  EXPECT_EQ(steer.SteerAngleAt(0.0F), steer.maxSteerAngle);
  EXPECT_EQ(steer.SteerAngleAt(steer.highSpeed * 2.0F), steer.highSpeedSteerAngle);
  EXPECT_EQ(steer.SteerAngleAt(-steer.highSpeed), steer.highSpeedSteerAngle);
  EXPECT_NEAR(steer.SteerAngleAt(steer.highSpeed / 2.0F),
              (steer.maxSteerAngle + steer.highSpeedSteerAngle) / 2.0F, 1e-4F);
}

using KitAssetTest = testing_support::EngineTest;

// The sample assets are the kit defaults written out, so cars built from code and from data
// drive the same.
TEST_F(KitAssetTest, SampleAssetsLoadAndMatchTheKitDefaults) {
  const kit::StandardCarConfigs configs = kit::LoadStandardCarConfigs();
  // The configs are dereferenced below, so a failed load has to end the test here.
  ASSERT_TRUE(configs.engine && configs.gearbox && configs.steer);
  // Comparing the written JSON covers the record's fields at once: a default changed in code but
  // not in the asset, or the other way round, fails here.
  EXPECT_EQ(engine::ToJsonText(*configs.engine), engine::ToJsonText(kit::EngineConfig{}));
  EXPECT_EQ(engine::ToJsonText(*configs.gearbox), engine::ToJsonText(kit::GearboxConfig{}));
  EXPECT_EQ(engine::ToJsonText(*configs.steer), engine::ToJsonText(kit::SteerConfig{}));
  const std::optional<kit::AISettings> ai =
      engine::Resources::Load<kit::AISettings>("Kit/StandardAI");
  ASSERT_TRUE(ai.has_value());
  EXPECT_EQ(engine::ToJsonText(*ai), engine::ToJsonText(kit::AISettings{}));
}

// A missing key keeps its default, but a key of the wrong type throws instead of falling back. A
// list replaces the default list as a whole, so two ratios give two gears.
TEST_F(KitAssetTest, PartialRecordKeepsDefaultsForMissingKeys) {
  const auto engineConfig =
      engine::FromJsonText<kit::EngineConfig>(R"({"maxTorque":500,"turbo":true})");
  EXPECT_EQ(engineConfig.maxTorque, 500.0F);
  EXPECT_TRUE(engineConfig.turbo);
  EXPECT_EQ(engineConfig.maxRpm, kit::EngineConfig{}.maxRpm);
  const auto box = engine::FromJsonText<kit::GearboxConfig>(R"({"gearRatios":[3.0,1.5]})");
  EXPECT_EQ(box.gearCount(), 2);
  EXPECT_THROW(engine::FromJsonText<kit::SteerConfig>(R"({"maxSteerAngle":"wide"})"),
               engine::RecordError);
}

// Every ordered comparison with NaN is false, so a check that only asks whether a value is too low
// or too high would let it through.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

using ConfigValidation = testing_support::EngineTest;

// One impossible field at a time: it alone goes back to its default, with one line naming it.
TEST_F(ConfigValidation, EachImpossibleFieldFallsBackToItsDefaultWithOneLineNamingIt) {
  // The two closures hide which config type a case works on, so one table and one loop serve all
  // four.
  struct Case {
    const char* field;  // as the line names it
    // Plants the bad value and returns the result of Validate, which is the number of fields it
    // put back.
    std::function<int()> run;
    std::function<bool()> restored;
  };
  // The closures hold these by reference, so they must outlive the table. Each run resets its
  // config first, which keeps one case from affecting the next.
  kit::EngineConfig e;
  kit::GearboxConfig g;
  kit::SteerConfig st;
  kit::AISettings ai;
  const kit::EngineConfig de;
  const kit::GearboxConfig dg;
  const kit::SteerConfig ds;
  const kit::AISettings dai;
  // Each case starts from defaults with a kept custom value, so "only that field" shows.
  const auto engineCase = [&](const char* field, float kit::EngineConfig::*member, float bad) {
    return Case{field,
                [&e, member, bad] {
                  e = {};
                  // Set before the bad value, so that the case for maxTorque itself overwrites it.
                  e.maxTorque = 420.0F;
                  e.*member = bad;
                  return e.Validate("Car1");
                },
                [&e, &de, member] {
                  // The custom torque must survive, except in the case that breaks maxTorque,
                  // where the default of that same field is expected.
                  return e.*member == de.*member &&
                         (member == &kit::EngineConfig::maxTorque || e.maxTorque == 420.0F);
                }};
  };
  const auto gearboxCase = [&](const char* field, float kit::GearboxConfig::*member, float bad) {
    return Case{field,
                [&g, member, bad] {
                  g = {};
                  // Plays the part that maxTorque has in the engine cases: a valid custom value
                  // that the repair must leave alone.
                  g.shiftTime = 0.3F;
                  g.*member = bad;
                  return g.Validate("Car1");
                },
                [&g, &dg, member] {
                  return g.*member == dg.*member &&
                         (member == &kit::GearboxConfig::shiftTime || g.shiftTime == 0.3F);
                }};
  };
  // No custom value is kept here; that nothing else was touched shows only in the count of 1 and
  // the single log line.
  const auto steerCase = [&](const char* field, float kit::SteerConfig::*member, float bad) {
    return Case{field,
                [&st, member, bad] {
                  st = {};
                  st.*member = bad;
                  return st.Validate("Car1");
                },
                [&st, &ds, member] { return st.*member == ds.*member; }};
  };
  const auto aiCase = [&](const char* field, float kit::AISettings::*member, float bad) {
    return Case{field,
                [&ai, member, bad] {
                  ai = {};
                  ai.*member = bad;
                  return ai.Validate("Cop");
                },
                [&ai, &dai, member] { return ai.*member == dai.*member; }};
  };
  // Two entries are impossible only next to another field: maxTorqueRpm at 9000 lies above maxRpm,
  // and shiftDownRpm at 6500 above shiftUpRpm. In both, the field named here is the one that goes
  // back, not its partner.
  const Case cases[] = {
      engineCase("maxSpeed", &kit::EngineConfig::maxSpeed, kNaN),
      engineCase("maxTorque", &kit::EngineConfig::maxTorque, -kInf),
      engineCase("maxRpm", &kit::EngineConfig::maxRpm, 1e30F),
      engineCase("idleRpm", &kit::EngineConfig::idleRpm, 0.0F),
      engineCase("engineBraking", &kit::EngineConfig::engineBraking, -5.0F),
      engineCase("turboTorqueMultiplier", &kit::EngineConfig::turboTorqueMultiplier, kInf),
      engineCase("boostTorqueMultiplier", &kit::EngineConfig::boostTorqueMultiplier, 1e9F),
      engineCase("maxTorqueRpm", &kit::EngineConfig::maxTorqueRpm, 9000.0F),  // above maxRpm
      gearboxCase("finalDrive", &kit::GearboxConfig::finalDrive, 1e30F),
      gearboxCase("reverseRatio", &kit::GearboxConfig::reverseRatio, kNaN),
      gearboxCase("shiftUpRpm", &kit::GearboxConfig::shiftUpRpm, -1.0F),
      gearboxCase("shiftDownRpm", &kit::GearboxConfig::shiftDownRpm, 6500.0F),  // above shiftUp
      gearboxCase("shiftTime", &kit::GearboxConfig::shiftTime, kInf),
      steerCase("maxSteerAngle", &kit::SteerConfig::maxSteerAngle, 720.0F),
      steerCase("highSpeed", &kit::SteerConfig::highSpeed, 0.0F),
      steerCase("steerSpeed", &kit::SteerConfig::steerSpeed, kNaN),
      aiCase("maxSpeed", &kit::AISettings::maxSpeed, kNaN),
      aiCase("steerMultiplier", &kit::AISettings::steerMultiplier, kInf),
      aiCase("lookAngleSpeedFactor", &kit::AISettings::lookAngleSpeedFactor, 0.0F),
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // Lines pile up in the log, so it is emptied before each case to make the count below belong
    // to that case alone.
    log().Clear();
    EXPECT_EQ(c.run(), 1);
    EXPECT_TRUE(c.restored());
    // Must stop the test on failure, since the next line reads the first entry.
    ASSERT_EQ(log().Lines().size(), 1U);
    EXPECT_NE(log().Lines()[0].find(c.field), std::string::npos) << log().Lines()[0];
  }
  log().Clear();
  EXPECT_EQ(kit::EngineConfig{}.Validate("Car1") + kit::GearboxConfig{}.Validate("Car1") +
                kit::SteerConfig{}.Validate("Car1") + kit::AISettings{}.Validate("Cop"),
            0)
      << "the defaults pass";
  EXPECT_TRUE(log().Lines().empty());
}

// The list is repaired as one field: 3, NaN, 1 does not shrink to 3, 1 but returns to the default
// ratios, with a count of 1 and one log line. An empty list and one of 40 valid entries are
// refused too.
TEST_F(ConfigValidation, ARatioListWithOneImpossibleEntryGoesBackWhole) {
  for (const std::vector<float>& bad :
       {std::vector<float>{3.0F, kNaN, 1.0F}, std::vector<float>{}, std::vector<float>(40, 1.0F),
        std::vector<float>{3.0F, -1.0F}}) {
    kit::GearboxConfig box;
    box.gearRatios = bad;
    log().Clear();
    EXPECT_EQ(box.Validate("Car1"), 1);
    EXPECT_EQ(box.gearRatios, kit::GearboxConfig{}.gearRatios);
    EXPECT_EQ(log().Count("gearRatios"), 1);
  }
}

// Only the gearbox file is written to the temporary content folder, so only that config is
// asserted.
TEST_F(ConfigValidation, AnAssetWithImpossibleValuesLoadsWithDefaultsForThem) {
  const testing_support::TempDir content;
  std::filesystem::create_directories(content.path() / "assets" / "Kit");
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before it is loaded.
  std::ofstream(content.path() / "assets" / "Kit" / "StandardGearbox.json")
      << R"({"finalDrive":1e30,"shiftTime":0.3})";
  // Has to be in place before the load. Being declared after the folder, it is also destroyed
  // before it.
  const testing_support::ScopedEnv env("CORVANTEL_CONTENT_DIR", content.str());
  const kit::StandardCarConfigs configs = kit::LoadStandardCarConfigs();
  ASSERT_TRUE(configs.gearbox);
  EXPECT_EQ(configs.gearbox->finalDrive, kit::GearboxConfig{}.finalDrive);
  // The valid value next to the bad one is kept, so the repair works per field and not per file.
  EXPECT_EQ(configs.gearbox->shiftTime, 0.3F);
  EXPECT_EQ(log().Count("finalDrive"), 1);
  EXPECT_TRUE(log().Contains("Kit/StandardGearbox"));
}

using ConfigOnACar = KitTest;

// A tier swapped in while driving is checked when the car meets it, once, not every step.
TEST_F(ConfigOnACar, AnImpossibleConfigurationSetOnACarDrivesOnItsDefaults) {
  kit::CarController& car = SpawnCar();
  RunPhysics(0.5F);
  // The test keeps its own pointer because the repair is made in the shared object itself, where
  // anything else holding that config sees it too.
  auto broken = std::make_shared<kit::EngineConfig>();
  broken->maxSpeed = kNaN;
  car.engineConfig = broken;
  car.input().throttle = 1.0F;
  RunPhysics(3.0F);
  EXPECT_EQ(broken->maxSpeed, kit::EngineConfig{}.maxSpeed);
  EXPECT_GT(car.speedPerHour(), 30.0F) << "a NaN top speed let no drive torque through";
  // Three seconds of physics steps leave one line, so the message is not repeated per step.
  EXPECT_EQ(log().Count("maxSpeed"), 1);
}

}  // namespace
}  // namespace kit_tests
