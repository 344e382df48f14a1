#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>

#include "content/BuildList.h"
#include "engine/core/Engine.h"
#include "engine/core/Objects.h"
#include "engine/core/Transform.h"
#include "engine/gl/SdlInputBackend.h"
#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "kit/CarController.h"
#include "kit/InputModel.h"
#include "tests/support/EngineFixture.h"

namespace {

// The test drive played with a pad SDL believes is real: one of its virtual joysticks, read
// through the desktop's input backend and SDL's game-controller mapping, as a player's pad.
class PadDriveTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    kit::InputModel::Reset();
    auto backend = std::make_unique<engine::gl::SdlInputBackend>();
    if (!backend->EnablePads()) GTEST_SKIP() << "no SDL game controllers: " << SDL_GetError();
    sdl = backend.get();
    engine().Module<engine::InputModule>().SetBackend(std::move(backend));
    content::RegisterBuildList();
    engine().LoadFirstScene("TestDrive");
    car = engine::FindObjectOfType<kit::CarController>();
  }
  void TearDown() override {
    Unplug();
    // The backend quits the subsystem it started when the engine lets go of it.
    EngineTest::TearDown();
    kit::InputModel::Reset();
  }

  // Plugs a virtual pad in; false when this SDL has none.
  bool PlugIn() {
    device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                       SDL_CONTROLLER_BUTTON_MAX, 0);
    if (device < 0) return false;
    joystick = SDL_JoystickOpen(device);
    if (joystick == nullptr) return false;
    // A virtual trigger's joystick axis rests at its low end (0 there reads half pulled).
    Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, kTriggerReleased);
    Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kTriggerReleased);
    return true;
  }
  void Unplug() {
    if (joystick != nullptr) SDL_JoystickClose(joystick);
    joystick = nullptr;
    if (device >= 0) SDL_JoystickDetachVirtual(device);
    device = -1;
  }
  void Axis(SDL_GameControllerAxis axis, Sint16 value) {
    SDL_JoystickSetVirtualAxis(joystick, axis, value);
  }

  static constexpr Sint16 kTriggerReleased = -32768;

  engine::gl::SdlInputBackend* sdl = nullptr;
  kit::CarController* car = nullptr;
  SDL_Joystick* joystick = nullptr;
  int device = -1;
};

TEST_F(PadDriveTest, TriggersAndStickDriveTheCarAndThePadCanBeUnpluggedAndPluggedAgain) {
  ASSERT_NE(car, nullptr);
  if (!PlugIn()) GTEST_SKIP() << "this SDL has no virtual joysticks: " << SDL_GetError();
  Step(30);  // settle; the pad's arrival is an event of the first frames
  ASSERT_TRUE(engine::Input::padConnected());
  EXPECT_TRUE(sdl->padOpen());
  const engine::Vector3 start = car->transform().position();

  Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  StepSeconds(4.0);
  EXPECT_NEAR(engine::Input::GetPadAxis(engine::PadAxis::kRightTrigger), 1.0F, 1e-3F);
  EXPECT_GT(car->speedPerHour(), 30.0F) << "the right trigger is the throttle";
  EXPECT_GT(car->transform().position().z - start.z, 20.0F);
  EXPECT_TRUE(engine::Input::usingPad());

  Axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
  StepSeconds(1.0);
  EXPECT_LT(kit::InputModel::player().steering, -0.99F);
  EXPECT_LT(car->transform().position().x, start.x - 0.5F) << "the left stick steers left";

  Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kTriggerReleased);
  Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
  Step(5);
  EXPECT_LT(kit::InputModel::player().throttle, -0.99F) << "the left trigger brakes";
  EXPECT_TRUE(kit::InputModel::player().handbrake) << "A is the handbrake";

  // Pulled out mid-drive: nothing stays held.
  Unplug();
  Step(3);
  EXPECT_FALSE(engine::Input::padConnected());
  EXPECT_FALSE(sdl->padOpen());
  EXPECT_EQ(kit::InputModel::player().throttle, 0.0F);
  EXPECT_FALSE(kit::InputModel::player().handbrake);

  ASSERT_TRUE(PlugIn());
  Step(3);
  EXPECT_TRUE(engine::Input::padConnected()) << "a pad plugged in again is read again";
}

}  // namespace
