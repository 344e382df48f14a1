#include <gtest/gtest.h>

#include <cmath>

#include "content/gameplay/DayCycleSetup.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/core/math/Quaternion.h"
#include "engine/render/LensFlare.h"
#include "engine/render/Light.h"
#include "engine/render/LightEnvironment.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/car/CarLight.h"
#include "game/car/CarLights.h"
#include "game/gameplay/DayCycle.h"
#include "tests/game/gameplay/GameplayFixture.h"

namespace {

using game::DayCycle;
using game::DayMode;

class DayCycleTest : public game_gameplay_tests::GameplayTest {
 protected:
  engine::Light& Sun() {
    engine::GameObject& object = engine::GameObject::Create("Sun");
    object.transform().SetRotation(engine::Quaternion::Euler(48.0F, -35.0F, 0.0F));
    auto& light = object.AddComponent<engine::Light>();
    light.type = engine::LightType::kDirectional;
    light.color = engine::Color{1.0F, 0.96F, 0.88F, 1.0F};
    light.intensity = 1.1F;
    return light;
  }
  // The drive's own clock and tuning, built as the Gameplay scene builds it.
  DayCycle& Cycle() {
    sun_ = &Sun();
    return content::BuildDayCycle(*sun_);
  }
  engine::LightEnvironment& Environment() { return engine::LightEnvironment::Current(); }

  engine::Light* sun_ = nullptr;
};

TEST_F(DayCycleTest, SunElevationFollowsTheHourAndNoonKeepsTheAuthoredSun) {
  DayCycle& cycle = Cycle();
  const engine::Quaternion authored = sun_->transform().rotation();
  Step();  // Start: the noon pose is captured and applied
  struct Case {
    float hour;
    float elevation;  // degrees
  };
  for (const Case c : {Case{6.0F, 0.0F}, Case{9.0F, 48.0F * std::sin(3.14159265F * 0.25F)},
                       Case{12.0F, 48.0F}, Case{18.0F, 0.0F}}) {
    EXPECT_NEAR(cycle.SunElevationAt(c.hour), c.elevation, 0.01F) << c.hour;
  }
  for (const float night : {18.5F, 23.0F, 0.0F, 3.0F, 5.9F}) {
    EXPECT_LT(cycle.SunElevationAt(night), 0.0F) << night;
  }
  // At noon the sun is where the scene put it, with its colour and intensity: pictures of
  // the drive at noon are the pictures from before the clock.
  EXPECT_NEAR(std::fabs(engine::Quaternion::Dot(sun_->transform().rotation(), authored)), 1.0F,
              1e-5F);
  EXPECT_FLOAT_EQ(sun_->intensity, 1.1F);
  // Morning sun in the east of its noon heading, evening sun in the west, 15° an hour.
  const float morning = cycle.LightRotationAt(9.0F).eulerAngles().y;
  const float evening = cycle.LightRotationAt(15.0F).eulerAngles().y;
  EXPECT_NEAR(std::fmod(evening - morning + 360.0F, 360.0F), 90.0F, 0.05F);
}

TEST_F(DayCycleTest, ClockRunsOnSimulationTimePausesAndWrapsAtMidnight) {
  DayCycle& cycle = Cycle();
  ASSERT_EQ(cycle.mode, DayMode::kCycle);
  EXPECT_FLOAT_EQ(cycle.hour, 12.0F);
  // 720 s a day: 30 s of game time is an hour.
  StepSeconds(30.0);
  EXPECT_NEAR(cycle.hour, 13.0F, 0.02F);
  EXPECT_EQ(cycle.ClockText(), "13:00");
  cycle.paused = true;
  StepSeconds(10.0);
  EXPECT_NEAR(cycle.hour, 13.0F, 0.02F);
  cycle.paused = false;
  // A paused game (time scale 0) holds it too.
  engine::Time::timeScale() = 0.0F;
  StepSeconds(10.0);
  EXPECT_NEAR(cycle.hour, 13.0F, 0.02F);
  engine::Time::timeScale() = 1.0F;
  cycle.hour = 23.9F;
  cycle.Advance(6.0F);  // 0.2 h
  EXPECT_NEAR(cycle.hour, 0.1F, 1e-3F);
  EXPECT_EQ(DayCycle::ClockText(0.1F), "00:06");
  EXPECT_EQ(DayCycle::ClockText(23.999F), "23:59");
}

TEST_F(DayCycleTest, DayAndNightModesHoldTheClock) {
  DayCycle& cycle = Cycle();
  cycle.SetMode(DayMode::kNight);
  StepSeconds(60.0);
  EXPECT_FLOAT_EQ(cycle.hour, cycle.nightHour);
  EXPECT_TRUE(Environment().nightLights);
  cycle.SetMode(DayMode::kDay);
  StepSeconds(60.0);
  EXPECT_FLOAT_EQ(cycle.hour, cycle.dayHour);
  EXPECT_FALSE(Environment().nightLights);
}

TEST_F(DayCycleTest, LightsSwitchOnAtDuskAndOffAtDawn) {
  DayCycle& cycle = Cycle();
  struct Case {
    float hour;
    bool on;
  };
  for (const Case c :
       {Case{12.0F, false}, Case{18.0F, false}, Case{18.25F, true}, Case{23.0F, true},
        Case{0.0F, true}, Case{5.7F, true}, Case{5.75F, false}, Case{7.0F, false}}) {
    EXPECT_EQ(cycle.LightsOnAt(c.hour), c.on) << c.hour;
  }
  // The running clock flips the switch as it passes dusk (18:15 is 187.5 s after 18:00).
  cycle.hour = 18.0F;
  StepSeconds(7.0);
  EXPECT_FALSE(Environment().nightLights);
  StepSeconds(1.0);
  EXPECT_TRUE(Environment().nightLights);
}

TEST_F(DayCycleTest, NightSkyIsDarkBlueWithAmbientToDriveByAndNoonIsTheDefaultSky) {
  DayCycle& cycle = Cycle();
  Step();
  const engine::LightEnvironment::Sky noon;
  EXPECT_EQ(Environment().sky.zenith, noon.zenith);
  EXPECT_EQ(Environment().sky.ambientUp, noon.ambientUp);
  cycle.hour = 23.0F;
  cycle.Apply();
  const engine::LightEnvironment::Sky& night = Environment().sky;
  EXPECT_GT(night.zenith.b, night.zenith.r);
  EXPECT_LT(night.zenith.b, noon.zenith.b * 0.5F);
  // Never black: the floor keeps the streets readable.
  EXPECT_GE(night.ambientUp.b, cycle.ambientFloor.b);
  EXPECT_GT(night.ambientUp.r + night.ambientUp.g + night.ambientUp.b, 0.5F);
  EXPECT_LT(sun_->intensity, 0.5F);  // moonlight
  // Dusk is warm at the horizon.
  cycle.hour = 17.9F;
  cycle.Apply();
  EXPECT_GT(Environment().sky.horizon.r, Environment().sky.horizon.b * 1.5F);
}

TEST_F(DayCycleTest, StoredModeDefaultsToCycleAndTheNextSceneGetsNoonBack) {
  EXPECT_EQ(DayCycle::StoredMode(), DayMode::kCycle);
  engine::Prefs::SetInt(DayCycle::kModeKey, 7);
  EXPECT_EQ(DayCycle::StoredMode(), DayMode::kCycle);
  DayCycle::StoreMode(DayMode::kNight);
  DayCycle& cycle = Cycle();
  EXPECT_EQ(cycle.mode, DayMode::kNight);
  Step();
  EXPECT_TRUE(Environment().nightLights);
  engine::Destroy(cycle.gameObject());
  Step();
  EXPECT_FALSE(Environment().nightLights);
  EXPECT_EQ(Environment().sky.zenith, engine::LightEnvironment::Sky{}.zenith);
}

// Every car of the factory: the beam, the glowing lamps and the tags follow the switch, and
// the morning gives the body its own materials back.
TEST_F(DayCycleTest, CarLightsFollowTheNightLights) {
  game::CustomCarController& car = SpawnCar();
  auto* lights = car.GetComponent<game::CarLights>();
  ASSERT_NE(lights, nullptr);
  ASSERT_EQ(lights->headlights.size(), 1U);
  engine::Light* beam = lights->headlights[0].Get();
  ASSERT_NE(beam, nullptr);
  EXPECT_EQ(beam->type, engine::LightType::kSpot);
  engine::Renderer* body = lights->body.Get();
  ASSERT_NE(body, nullptr);
  // The paint shop's copies are what the car wears by day.
  const auto dayHead = body->materials()[lights->headSlot];
  const auto dayTail = body->materials()[lights->tailSlot];
  Step();
  EXPECT_FALSE(beam->IsEnabled());
  EXPECT_FALSE(lights->on());

  Environment().nightLights = true;
  Step();
  EXPECT_TRUE(beam->IsEnabled());
  EXPECT_EQ(body->sharedMaterials()[lights->headSlot], lights->headGlow);
  EXPECT_EQ(body->sharedMaterials()[lights->tailSlot], lights->tailGlow);
  EXPECT_NE(lights->headGlow->shader.find("Unlit"), std::string::npos);
  int active = 0;
  for (const auto& tag : lights->tags)
    active += tag->active ? 1 : 0;
  EXPECT_EQ(active, 4);  // two headlights, two brake lights
  // Its beam points ahead and down onto the road.
  const engine::Vector3 ahead = beam->transform().rotation() * engine::Vector3::Forward();
  EXPECT_GT(engine::Vector3::Dot(ahead, car.transform().forward()), 0.95F);
  EXPECT_LT(ahead.y, 0.0F);

  Environment().nightLights = false;
  Step();
  EXPECT_FALSE(beam->IsEnabled());
  EXPECT_EQ(body->sharedMaterials()[lights->headSlot], dayHead);
  EXPECT_EQ(body->sharedMaterials()[lights->tailSlot], dayTail);
  EXPECT_TRUE(body->IsOwnMaterial(body->sharedMaterials()[lights->headSlot]));
}

}  // namespace
