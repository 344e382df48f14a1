#include <gtest/gtest.h>

#include <string>

#include "content/BuildList.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Platform.h"
#include "engine/core/Prefs.h"
#include "engine/core/SceneManager.h"
#include "engine/core/ShaderGlobals.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/physics/Rigidbody.h"
#include "game/data/Files.h"
#include "game/data/Save.h"
#include "game/flow/SceneProps.h"
#include "game/gameplay/TargetManager.h"
#include "kit/CarController.h"
#include "kit/InputModel.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Vector3;

// The city drive started on its own, as `corvantel --scene Gameplay` does.
class GameplayDriveTest : public testing_support::EngineTest {
 protected:
  GameplayDriveTest() {
    kit::InputModel::Reset();
    game::Save::ResetForTests();
    game::Files::ResetForTests();
    game::SceneProps::spawnPoint = 0;
    content::RegisterBuildList();
    // No tutorial over the drive.
    engine::Prefs::SetInt("TutorialSeen", 1);
  }
  ~GameplayDriveTest() override {
    kit::InputModel::Reset();
    game::Files::ResetForTests();
    game::Save::ResetForTests();
    game::SceneProps::spawnPoint = 0;
  }

  // Loads the drive at `spawnPoint` and returns the player's car once it stands there.
  kit::CarController* StartDrive(int spawnPoint = 0) {
    game::SceneProps::spawnPoint = spawnPoint;
    engine().LoadFirstScene("Gameplay");
    Step(2);
    auto* manager = game::TargetManager::instance();
    return manager != nullptr ? dynamic_cast<kit::CarController*>(manager->target.Get()) : nullptr;
  }

  engine::ScriptedInputBackend& keys = engine::Input::Script();
};

// Police cars roll the player's car or pin it: R puts it back on its wheels in the city too.
TEST_F(GameplayDriveTest, RPutsTheCarBackOnItsWheels) {
  kit::CarController* car = StartDrive();
  ASSERT_NE(car, nullptr);
  StepSeconds(1.0);
  car->transform().SetRotation(engine::Quaternion::Euler(0.0F, 30.0F, 175.0F));
  StepSeconds(1.5);
  ASSERT_LT(car->transform().up().y, 0.0F) << "lying on its roof";
  const Vector3 where = car->transform().position();

  keys.TapKey(engine::KeyCode::kR);
  Step();
  EXPECT_GT(car->transform().up().y, 0.99F);
  EXPECT_NEAR(car->transform().eulerAngles().y, 30.0F, 1.0F) << "the heading stays";
  EXPECT_LT(Vector3::Distance(car->transform().position(), where), 3.0F) << "where it was";
  StepSeconds(2.0);
  EXPECT_GT(car->transform().up().y, 0.95F) << "and it stays on its wheels";
}

// The options screen stores the level and the two features; a drive started without the menu
// uses them all the same.
TEST_F(GameplayDriveTest, TheStoredGraphicsOptionsHoldWithoutTheMenu) {
  engine::Prefs::SetInt("quality", 4);
  engine::Prefs::SetInt("baked_lights", 0);
  engine::Prefs::SetInt("global_reflection", 1);
  ASSERT_NE(StartDrive(), nullptr);
  EXPECT_EQ(engine::Platform::qualityLevel(), 4);
  EXPECT_TRUE(engine::ShaderGlobals::IsKeywordEnabled("DISABLEBAKE_ON"));
  EXPECT_TRUE(engine::ShaderGlobals::IsKeywordEnabled("GLOBALREFLECTION_ON"));

  engine::Prefs::SetInt("quality", 1);
  engine::Prefs::SetInt("baked_lights", 1);
  engine::Prefs::SetInt("global_reflection", 0);
  engine::SceneManager::LoadScene("Gameplay");
  Step(2);
  EXPECT_EQ(engine::Platform::qualityLevel(), 1);
  EXPECT_FALSE(engine::ShaderGlobals::IsKeywordEnabled("DISABLEBAKE_ON"));
  EXPECT_FALSE(engine::ShaderGlobals::IsKeywordEnabled("GLOBALREFLECTION_ON"));
}

}  // namespace
