/*
 * Tests the engine, gearbox and steering settings as plain calculations, then their loading from
 * data. The calculation tests use default-constructed settings and mostly compare against their
 * own fields, so changing a default does not break them. The loading tests need the engine fixture
 * and compare records through their JSON text.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/core/Record.h"
#include "engine/core/Resources.h"
#include "kit/AISettings.h"
#include "kit/EngineConfig.h"
#include "kit/GearboxConfig.h"
#include "kit/StandardCar.h"
#include "kit/SteerConfig.h"
#include "tests/support/EngineFixture.h"

namespace kit_tests {
namespace {

TEST(EngineConfigTest, TurboAndBoostSwitchesChangeTheTorque) {
  struct Case {
    bool turbo;
    bool boost;
    bool boosting;
    // Turbo multiplies by 1.25 and boost by 1.5, but boost counts only when it is fitted and in
    // use. Together they multiply: 1.25 × 1.5 = 1.875.
    float factor;
  };
  const kit::EngineConfig plain;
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

TEST(EngineConfigTest, TorqueCurvePeaksAndCutsAtTheRevLimit) {
  const kit::EngineConfig config;
  const float peak = config.Torque(config.maxTorqueRpm, false);
  EXPECT_LT(config.Torque(config.idleRpm, false), peak);
  EXPECT_LT(config.Torque(config.maxRpm, false), peak);
  EXPECT_GT(config.Torque(config.maxRpm, false), 0.0F);
  // The cut is sharp: there is still torque at exactly maxRpm, and none one revolution above it.
  EXPECT_EQ(config.Torque(config.maxRpm + 1.0F, false), 0.0F);
  // Below idle the curve is read at idle speed, so a standing engine can still pull.
  EXPECT_EQ(config.Torque(0.0F, false), config.Torque(config.idleRpm, false));
}

TEST(GearboxConfigTest, RatioOfEachGear) {
  const kit::GearboxConfig box;
  EXPECT_EQ(box.Ratio(1), box.gearRatios.front());
  EXPECT_EQ(box.Ratio(box.gearCount()), box.gearRatios.back());
  EXPECT_EQ(box.Ratio(-1), box.reverseRatio);
  // Neutral and gears past the top one give 0, so no drive passes and no ratio is read outside the
  // list.
  EXPECT_EQ(box.Ratio(0), 0.0F);
  EXPECT_EQ(box.Ratio(box.gearCount() + 1), 0.0F);
}

TEST(SteerConfigTest, LockNarrowsWithSpeed) {
  const kit::SteerConfig steer;
  EXPECT_EQ(steer.SteerAngleAt(0.0F), steer.maxSteerAngle);
  EXPECT_EQ(steer.SteerAngleAt(steer.highSpeed * 2.0F), steer.highSpeedSteerAngle);
  // Speed counts by size, so reversing narrows the lock too. Between standstill and highSpeed the
  // angle falls in a straight line, with the average of both angles at half speed, and beyond that
  // it stays put.
  EXPECT_EQ(steer.SteerAngleAt(-steer.highSpeed), steer.highSpeedSteerAngle);
  EXPECT_NEAR(steer.SteerAngleAt(steer.highSpeed / 2.0F),
              (steer.maxSteerAngle + steer.highSpeedSteerAngle) / 2.0F, 1e-4F);
}

using KitAssetTest = testing_support::EngineTest;

// The sample assets are the kit defaults written out, so cars built from code and from data
// drive the same.
TEST_F(KitAssetTest, SampleAssetsLoadAndMatchTheKitDefaults) {
  const kit::StandardCarConfigs configs = kit::LoadStandardCarConfigs();
  ASSERT_TRUE(configs.engine && configs.gearbox && configs.steer);
  // Comparing the text covers each field the record writes, so a field added later is compared
  // without changing this test.
  EXPECT_EQ(engine::ToJsonText(*configs.engine), engine::ToJsonText(kit::EngineConfig{}));
  EXPECT_EQ(engine::ToJsonText(*configs.gearbox), engine::ToJsonText(kit::GearboxConfig{}));
  EXPECT_EQ(engine::ToJsonText(*configs.steer), engine::ToJsonText(kit::SteerConfig{}));
  const std::optional<kit::AISettings> ai =
      engine::Resources::Load<kit::AISettings>("Kit/StandardAI");
  ASSERT_TRUE(ai.has_value());
  EXPECT_EQ(engine::ToJsonText(*ai), engine::ToJsonText(kit::AISettings{}));
}

TEST_F(KitAssetTest, PartialRecordKeepsDefaultsForMissingKeys) {
  const auto engineConfig =
      engine::FromJsonText<kit::EngineConfig>(R"({"maxTorque":500,"turbo":true})");
  EXPECT_EQ(engineConfig.maxTorque, 500.0F);
  EXPECT_TRUE(engineConfig.turbo);
  EXPECT_EQ(engineConfig.maxRpm, kit::EngineConfig{}.maxRpm);
  // A list in the data replaces the default list as a whole: two ratios give two gears, with none
  // left over from the defaults.
  const auto box = engine::FromJsonText<kit::GearboxConfig>(R"({"gearRatios":[3.0,1.5]})");
  EXPECT_EQ(box.gearCount(), 2);
  // A missing key is accepted, but a key holding the wrong type is an error and does not fall back
  // to the default.
  EXPECT_THROW(engine::FromJsonText<kit::SteerConfig>(R"({"maxSteerAngle":"wide"})"),
               engine::RecordError);
}

}  // namespace
}  // namespace kit_tests
