/*
 * Loads the TestDrive scene anew for each test and plays it with scripted keys, mouse and pad,
 * checking what the player would notice: the car's motion, the labels, the camera and the pause
 * panel. The fixture finds the car right after the load, and the tests work through that pointer.
 * Labels and ramps are looked up by object name, so renaming them in the scene breaks these
 * checks. Held keys and pad axes stay as they are until let go, which is why the tests release
 * them between stages.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "content/BuildList.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "game/car/Customs.h"
#include "game/data/Files.h"
#include "game/gameplay/CarCamera.h"
#include "game/gameplay/PauseUI.h"
#include "game/gameplay/ScoreSystem.h"
#include "game/gameplay/ScoreUI.h"
#include "game/ui/PadNavigator.h"
#include "kit/CarController.h"
#include "kit/InputModel.h"
#include "tests/support/EngineFixture.h"

namespace {

class TestDriveSceneTest : public testing_support::EngineTest {
 protected:
  // The order matters: the scenes must be registered before TestDrive can be loaded by name, and
  // the car exists only after the load. A constructor cannot use ASSERT, so car may be left null
  // here and each test checks it first.
  TestDriveSceneTest() {
    kit::InputModel::Reset();
    content::RegisterBuildList();
    engine().LoadFirstScene("TestDrive");
    car = engine::FindObjectOfType<kit::CarController>();
  }
  ~TestDriveSceneTest() override { kit::InputModel::Reset(); }

  // Gives the first text whose object has this name, or null if there is none; a caller that reads
  // the result at once relies on the label being in the scene.
  engine::Text* FindText(const std::string& objectName) const {
    for (engine::Text* text : engine::FindObjectsOfType<engine::Text>()) {
      if (text->gameObject().name == objectName) return text;
    }
    return nullptr;
  }

  engine::ScriptedInputBackend& keys = engine::Input::Script();
  kit::CarController* car = nullptr;
};

TEST_F(TestDriveSceneTest, HasTheTrackTheCarTheCameraAndTheSigns) {
  ASSERT_NE(car, nullptr);
  const engine::Camera* camera = engine::Camera::main();
  ASSERT_NE(camera, nullptr);
  int pointLights = 0;
  for (const engine::Light* light : engine::FindObjectsOfType<engine::Light>()) {
    if (light->type == engine::LightType::kPoint) ++pointLights;
  }
  EXPECT_GE(pointLights, 4) << "lamp posts";
  EXPECT_GT(engine::FindObjectsOfType<engine::MeshRenderer>().size(), 50U);
  const engine::Text* portuguese = FindText("SignPt");
  const engine::Text* arabic = FindText("SignAr");
  ASSERT_NE(portuguese, nullptr);
  ASSERT_NE(arabic, nullptr);
  EXPECT_NE(portuguese->text().find("Atenção"), std::string::npos);
  EXPECT_NE(arabic->text().find("الاختبار"), std::string::npos);

  // Ramps face a car coming along +z: the slab tilts up towards +z and its near edge meets
  // the ground.
  int ramps = 0;
  for (engine::MeshRenderer* r : engine::FindObjectsOfType<engine::MeshRenderer>()) {
    if (r->gameObject().name != "Ramp") continue;
    ++ramps;
    const engine::Transform& t = r->transform();
    // A slab that rises towards +z has its normal leaning back towards -z. The limit of -0.1 asks
    // for a tilt of roughly 6 degrees, and a ramp facing the other way would give a positive
    // value.
    EXPECT_LT(t.up().z, -0.1F);
    const engine::Vector3 s = t.localScale();
    // From the slab's centre, half the thickness along its up and half the length back along its
    // forward lead to the middle of the near top edge.
    const engine::Vector3 nearTopEdge = t.position() + t.up() * (s.y / 2) - t.forward() * (s.z / 2);
    EXPECT_NEAR(nearTopEdge.y, 0.0F, 0.05F);
  }
  // Without this count the loop would also pass in a scene with no object named Ramp.
  EXPECT_GE(ramps, 2);
}

// A scripted drive: throttle, steer, then reset; the label follows the car's speed.
TEST_F(TestDriveSceneTest, KeysDriveTheCarAndTheSpeedLabelFollows) {
  ASSERT_NE(car, nullptr);
  engine::Text* speed = FindText("Speed");
  ASSERT_NE(speed, nullptr);
  Step(30);  // settle on the suspension
  const engine::Vector3 start = car->transform().position();
  EXPECT_EQ(speed->text(), "0 km/h");

  keys.PressKey(engine::KeyCode::kW);
  StepSeconds(4.0);
  const float kmh = car->speedPerHour();
  EXPECT_GT(kmh, 30.0F);
  // The label must show the speed of this very frame, rounded to the nearest whole number: 57.6
  // would read "58 km/h".
  EXPECT_EQ(speed->text(), std::to_string(std::lround(kmh)) + " km/h");
  EXPECT_GT(car->transform().position().z - start.z, 20.0F) << "drove forward, along +z";

  keys.PressKey(engine::KeyCode::kLeftArrow);
  StepSeconds(1.0);
  // The car drives along +z, so its left is towards smaller x.
  EXPECT_LT(car->transform().position().x, start.x - 0.5F) << "steered left";
  keys.ReleaseAll();

  keys.TapKey(engine::KeyCode::kR);
  // One frame is all the reset gets, so the speed has to be cut at once and not braked away.
  Step();
  EXPECT_LT(car->speedPerHour(), 1.0F) << "R stops the car and puts it upright";
  EXPECT_GT(car->transform().up().y, 0.99F);
}

// The first car model starts dressed from its customisation file; keys 1–3 switch models in
// place, and the camera and the speed label follow the new car.
TEST_F(TestDriveSceneTest, TheFirstModelWearsItsSavedRecordAndKeysSwitchModels) {
  ASSERT_NE(car, nullptr);
  auto* customs = car->GetComponent<game::Customs>();
  ASSERT_NE(customs, nullptr);
  EXPECT_EQ(customs->id(), "1");
  EXPECT_EQ(car->vehicleName, "Vento");

  // Saved for the model, the record dresses the next car built from it.
  game::CustomsItems saved = customs->items;
  saved.colors.paint = engine::Color{0.2F, 0.9F, 0.3F, 1.0F};
  // Saved before any switch, because the paint is checked only on the car that is built when key 1
  // brings the first model back.
  customs->SaveCustoms(saved);
  Step(30);
  // Taken after 30 frames so that the car has come to rest; each new car is measured against this
  // one spot.
  const engine::Vector3 spot = car->transform().position();
  // Reads the first material of the first chassis part. The car must have a Customs component, and
  // at() throws if either list is empty.
  const auto paintOf = [](const kit::CarController& c) {
    const auto& part = c.GetComponent<game::Customs>()->chassis.at(0);
    return part.mesh->materials().at(0)->GetColor("_Color");
  };

  // Model 1 comes last because the test starts with it: only after another model has taken its
  // place does key 1 build a new car that has to read the saved record.
  for (const auto& [key, name] : {std::pair{engine::KeyCode::kAlpha2, "Tempesta"},
                                  std::pair{engine::KeyCode::kAlpha3, "Trovao"},
                                  std::pair{engine::KeyCode::kAlpha1, "Vento"}}) {
    keys.TapKey(key);
    StepSeconds(0.5);
    std::vector<kit::CarController*> cars = engine::FindObjectsOfType<kit::CarController>();
    ASSERT_EQ(cars.size(), 1U) << "the old car is gone";
    kit::CarController& now = *cars.front();
    EXPECT_EQ(now.vehicleName, name);
    EXPECT_LT(engine::Vector3::Distance(now.transform().position(), spot), 3.0F) << "same spot";
    EXPECT_EQ(engine::FindObjectOfType<Mavren::CarCamera>()->vehicle.Get(), &now);
    EXPECT_EQ(Mavren::CarCamera::carTarget.Get(), &now) << "the score follows it too";
    // The previous car is gone by now, so the fixture's pointer has to move on before anything
    // uses it again.
    car = &now;
  }
  EXPECT_EQ(paintOf(*car), (engine::Color{0.2F, 0.9F, 0.3F, 1.0F})) << "model 1's saved paint";

  keys.PressKey(engine::KeyCode::kW);
  StepSeconds(2.0);
  EXPECT_GT(car->speedPerHour(), 10.0F) << "the new car is the one driven";
  EXPECT_EQ(FindText("Speed")->text(), std::to_string(std::lround(car->speedPerHour())) + " km/h");
  keys.ReleaseAll();
}

// Played with the keys: a handbrake turn scores drift points on the panel, a mouse drag turns
// the chase camera, Esc pauses behind the panel and resumes.
TEST_F(TestDriveSceneTest, AKeyboardDriftScoresTheMouseTurnsTheCameraAndEscPauses) {
  ASSERT_NE(car, nullptr);
  auto* score = engine::FindObjectOfType<game::ScoreSystem>();
  auto* panel = engine::FindObjectOfType<game::ScoreUI>();
  auto* camera = engine::FindObjectOfType<Mavren::CarCamera>();
  ASSERT_NE(score, nullptr);
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(camera, nullptr);
  Step(30);
  EXPECT_EQ(FindText("Score")->text(), "0");
  keys.PressKey(engine::KeyCode::kW);
  StepSeconds(4.5);
  // W is still held when the handbrake and the steering go down, so the car slides at speed for
  // the whole second.
  keys.PressKey(engine::KeyCode::kSpace);
  keys.PressKey(engine::KeyCode::kD);
  StepSeconds(1.0);
  keys.ReleaseAll();
  // The label has to begin with a number, since stoi throws otherwise.
  EXPECT_GT(std::stoi(FindText("Score")->text()), 30) << "drift points";
  EXPECT_TRUE(panel->activated);

  // The mouse over the screen drags the camera round.
  keys.SetMousePosition({600.0F, 400.0F});
  Step();
  keys.PressMouseButton(0);
  Step();
  // The button went down a frame earlier, so these ten moves of 15 count as a drag, from x = 600
  // to 750.
  for (int i = 1; i <= 10; ++i) {
    keys.SetMousePosition({600.0F + 15.0F * static_cast<float>(i), 400.0F});
    Step();
  }
  // A sideways mouse drag shows up in dragAmount.y, whereas the pad test looks for the right stick
  // in dragAmount.x.
  EXPECT_GT(camera->dragAmount.y, 1.0F) << "dragged right, the view turns right";
  keys.ReleaseMouseButton(0);
  Step();

  auto* pause = engine::FindObjectOfType<game::PauseUI>(true);
  ASSERT_NE(pause, nullptr);
  keys.TapKey(engine::KeyCode::kEscape);
  StepSeconds(1.1);
  EXPECT_EQ(engine::Time::timeScale(), 0.0F);
  EXPECT_TRUE(pause->gameObject().activeInHierarchy());
  EXPECT_FLOAT_EQ(pause->pause->alpha(), 1.0F);
  // The way back begins at a time scale of 0, so whatever restores it cannot wait on scaled time.
  keys.TapKey(engine::KeyCode::kEscape);
  StepSeconds(1.6);
  EXPECT_EQ(engine::Time::timeScale(), 1.0F);
  EXPECT_FALSE(pause->gameObject().activeInHierarchy());
}

// The pad in the test drive: Start pauses, the pad works the pause panel's buttons only while
// it shows (A stays the handbrake while driving), B continues, Y puts the car back, and the
// right stick looks round.
TEST_F(TestDriveSceneTest, ThePadPausesWorksThePausePanelAndLooksRound) {
  ASSERT_NE(car, nullptr);
  auto* navigator = engine::FindObjectOfType<game::PadNavigator>();
  ASSERT_NE(navigator, nullptr);
  auto* camera = engine::FindObjectOfType<Mavren::CarCamera>();
  ASSERT_NE(camera, nullptr);
  keys.ConnectPad();
  Step(30);
  keys.SetPadAxis(engine::PadAxis::kRightX, 1.0F);
  StepSeconds(0.5);
  EXPECT_GT(camera->dragAmount.x, 20.0F) << "the right stick turns the view";
  keys.SetPadAxis(engine::PadAxis::kRightX, 0.0F);
  keys.TapPadButton(engine::PadButton::kDpadDown);
  keys.PressPadButton(engine::PadButton::kA);
  // The d-pad and A arrive in the same frame, so a navigator at work during the drive would have
  // both a move and a press to react to.
  Step();
  EXPECT_EQ(navigator->focused(), nullptr) << "no focus while driving";
  EXPECT_TRUE(kit::InputModel::player().handbrake);
  keys.ReleasePadButton(engine::PadButton::kA);

  auto* pause = engine::FindObjectOfType<game::PauseUI>(true);
  ASSERT_NE(pause, nullptr);
  keys.TapPadButton(engine::PadButton::kStart);
  StepSeconds(1.1);
  // Stops the test if the game is not paused, as the focus checks below would then mean nothing.
  ASSERT_EQ(engine::Time::timeScale(), 0.0F);
  // The same press that did nothing during the drive must now give a button the focus and show the
  // frame round it.
  keys.TapPadButton(engine::PadButton::kDpadDown);
  Step();
  ASSERT_NE(navigator->focused(), nullptr);
  EXPECT_TRUE(navigator->frameShown());
  keys.TapPadButton(engine::PadButton::kB);
  StepSeconds(1.6);
  EXPECT_EQ(engine::Time::timeScale(), 1.0F) << "B is Continuar";
  EXPECT_FALSE(pause->gameObject().activeInHierarchy());

  // Driving after the pause also shows that the pad reaches the car again once the panel has
  // closed.
  keys.SetPadAxis(engine::PadAxis::kRightTrigger, 1.0F);
  StepSeconds(3.0);
  EXPECT_GT(car->speedPerHour(), 20.0F);
  // The throttle is let go before Y, so the speed one frame later reflects the reset and not fresh
  // acceleration.
  keys.SetPadAxis(engine::PadAxis::kRightTrigger, 0.0F);
  keys.TapPadButton(engine::PadButton::kY);
  Step();
  EXPECT_LT(car->speedPerHour(), 1.0F) << "Y puts the car back";
}

}  // namespace
