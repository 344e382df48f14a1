/*
 * Drives cars with a rumble component attached and reads what it sends to a scripted pad. A crash
 * is recognised by the low motor's strength and a slide by a silent low motor with the high one
 * running. Both cars report to the same script, so the checks compare call counts taken before and
 * after a phase.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/physics/BoxCollider.h"
#include "game/car/Customs.h"
#include "game/gameplay/PadRumble.h"
#include "kit/CarController.h"
#include "tests/game/car/CarFixture.h"

namespace game_car_tests {
namespace {

class PadRumbleTest : public CarTest {
 protected:
  game::PadRumble& RumbleFor(game::Customs& customs) {
    auto& rumble = engine::GameObject::Create("Rumble").AddComponent<game::PadRumble>();
    // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_TRUE(rumble.Initialize(engine::Ref<kit::VehicleController>(*customs.car)));
    return rumble;
  }
  engine::ScriptedInputBackend& script = engine::Input::Script();
};

TEST_F(PadRumbleTest, ACrashJoltsThePadAndASlideBuzzesIt) {
  engine::GameObject& wall = engine::GameObject::Create("Wall");
  wall.transform().SetPosition({0.0F, 1.0F, 40.0F});
  wall.AddComponent<engine::BoxCollider>().size = engine::Vector3{20.0F, 2.0F, 1.0F};
  game::Customs& customs = SpawnModel(0, {0.0F, 0.0F, 0.0F});
  kit::CarController& car = *customs.car;
  const game::PadRumble& rumble = RumbleFor(customs);
  RunUntilApplied();
  script.ConnectPad();
  int crashes = 0;
  for (int frame = 0; frame < 10 * 60; ++frame) {
    car.input().throttle = car.currentSpeed() < 18.0F ? 1.0F : 0.0F;
    const int before = script.rumbleCount();
    Step();
    // The last rumble stays readable after it was sent, so without the count check every frame
    // after the crash would be counted too.
    if (script.rumbleCount() > before && script.lastRumble().low == rumble.crashLow) ++crashes;
  }
  // The wall's face is at 39.5 and the car's nose touches it first, so its position stops short of
  // that.
  EXPECT_GT(car.transform().position().z, 35.0F) << "it reached the wall";
  EXPECT_EQ(crashes, 1) << "one jolt for the one crash";

  // Back off and turn on the handbrake: the rear slides and the light motor buzzes.
  game::Customs& other = SpawnModel(0, {200.0F, 0.0F, 0.0F});
  kit::CarController& slider = *other.car;
  const game::PadRumble& slideRumble = RumbleFor(other);
  RunUntilApplied();
  for (int frame = 0; frame < 5 * 60; ++frame) {
    slider.input().throttle = 0.5F;
    Step();
  }
  // Taken after the straight run, so that only calls made from the slide onwards count.
  const int beforeSlide = script.rumbleCount();
  float strongest = 0.0F;
  for (int frame = 0; frame < 90; ++frame) {
    slider.input() = kit::VehicleInput{};
    slider.input().steering = 1.0F;
    slider.input().handbrake = true;
    Step();
    if (script.rumbleCount() > beforeSlide && script.lastRumble().low == 0.0F) {
      strongest = std::max(strongest, script.lastRumble().high);
    }
  }
  EXPECT_GT(script.rumbleCount(), beforeSlide + 5) << "renewed while the slide lasts";
  EXPECT_GT(strongest, 0.0F);
  EXPECT_LE(strongest, slideRumble.slideHigh);

  // No pad, no calls.
  script.DisconnectPad();
  Step();
  // Counted one step after unplugging, so a call made in that step does not matter. Steering and
  // handbrake stay on below, so the silence is not due to eased controls.
  const int unplugged = script.rumbleCount();
  for (int frame = 0; frame < 30; ++frame) {
    slider.input().steering = -1.0F;
    slider.input().handbrake = true;
    Step();
  }
  EXPECT_EQ(script.rumbleCount(), unplugged);
}

}  // namespace
}  // namespace game_car_tests
