#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/BuildList.h"
#include "content/city/CityLayout.h"
#include "content/scenes/CityScene.h"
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
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "game/data/Files.h"
#include "game/data/Save.h"
#include "game/flow/SceneProps.h"
#include "game/gameplay/CopAiControl.h"
#include "game/gameplay/PursuitAIControl.h"
#include "game/gameplay/TargetManager.h"
#include "game/gameplay/TutorialArrow.h"
#include "game/gameplay/TutorialController.h"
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

// Where the main camera stands seen from the car: (right, up, forward) in metres.
Vector3 CameraSeenFromCar(const kit::CarController& car) {
  const engine::Transform& t = car.transform();
  const Vector3 d = engine::Camera::main()->transform().position() - t.position();
  return {Vector3::Dot(d, t.right()), Vector3::Dot(d, t.up()), Vector3::Dot(d, t.forward())};
}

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

// Pinned between two police cars that halted against it, the car is put on the nearest clear
// lane instead, facing along it, and can drive off.
TEST_F(GameplayDriveTest, RFreesACarBoxedInByPolice) {
  kit::CarController* car = StartDrive();
  ASSERT_NE(car, nullptr);
  StepSeconds(1.0);
  const engine::Transform& t = car->transform();
  const std::vector<game::PursuitAIControl*> police =
      engine::FindObjectsOfType<game::PursuitAIControl>();
  ASSERT_GE(police.size(), 2U);
  for (int side = 0; side < 2; ++side) {
    kit::CarController& cop =
        *police[static_cast<std::size_t>(side)]->GetComponent<kit::CarController>();
    cop.transform().SetPositionAndRotation(
        t.position() + t.right() * (side == 0 ? -2.1F : 2.1F) + Vector3{0.0F, 0.05F, 0.0F},
        t.rotation());
    cop.rigidbody()->SetVelocity(Vector3::Zero());
  }
  Step(3);
  const Vector3 pinned = t.position();
  keys.TapKey(engine::KeyCode::kR);
  Step();
  EXPECT_GT(Vector3::Distance(t.position(), pinned), 14.0F) << "moved clear of the police";
  EXPECT_GT(t.up().y, 0.99F);
  const content::CityLayout city = content::CityLayout::Generate(content::kCitySeed);
  float nearestLane = 1e9F;
  for (const content::CityWaypoint& w : city.waypoints)
    nearestLane = std::min(nearestLane, Vector3::Distance(w.position, t.position()));
  EXPECT_LT(nearestLane, 1.0F) << "on a lane";
  Step();
  EXPECT_LT(CameraSeenFromCar(*car).z, -4.0F) << "the camera starts behind it again";
  EXPECT_LT(std::fabs(CameraSeenFromCar(*car).x), 0.5F);
  keys.PressKey(engine::KeyCode::kW);
  StepSeconds(2.0);
  keys.ReleaseAll();
  EXPECT_GT(car->currentSpeed(), 5.0F) << "free to drive off";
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

// Whichever way the chosen spawn point faces, the drive opens with the camera behind the car.
TEST_F(GameplayDriveTest, EverySpawnPointOpensWithTheCameraBehindTheCar) {
  const content::CityLayout city = content::CityLayout::Generate(content::kCitySeed);
  std::vector<int> headings;  // one spawn point for each way a lane can face
  for (std::size_t i = 0; i < city.spawnPoints.size(); ++i) {
    const int quarter = static_cast<int>(std::lround(city.spawnPoints[i].heading / 90.0F)) & 3;
    if (std::find(headings.begin(), headings.end(), quarter) != headings.end()) continue;
    headings.push_back(quarter);
    kit::CarController* car = StartDrive(static_cast<int>(i));
    ASSERT_NE(car, nullptr);
    StepSeconds(0.5);
    const Vector3 seen = CameraSeenFromCar(*car);
    EXPECT_LT(seen.z, -4.0F) << "spawn point " << i << " facing " << quarter * 90;
    EXPECT_LT(std::fabs(seen.x), 0.5F) << "spawn point " << i;
    EXPECT_GT(seen.y, 1.0F) << "spawn point " << i;
  }
  EXPECT_EQ(headings.size(), 4U);
}

// A wall right behind the car: the camera comes in front of it instead of looking through it.
TEST_F(GameplayDriveTest, TheCameraStaysOnTheCarsSideOfAWall) {
  kit::CarController* car = StartDrive();
  ASSERT_NE(car, nullptr);
  StepSeconds(0.5);
  ASSERT_LT(CameraSeenFromCar(*car).z, -5.0F) << "the full distance with nothing behind";
  engine::GameObject& wall = engine::GameObject::Create("Wall");
  wall.layer() = content::CityLayout::kSolidLayer;
  wall.transform().SetPositionAndRotation(
      car->transform().position() - car->transform().forward() * 3.5F, car->transform().rotation());
  wall.AddComponent<engine::BoxCollider>().size = Vector3{20.0F, 20.0F, 0.4F};
  Step(2);
  const Vector3 seen = CameraSeenFromCar(*car);
  EXPECT_GT(seen.z, -3.3F) << "on the car's side of the wall";
  EXPECT_LT(seen.z, 0.0F) << "still behind the car";
  engine::Destroy(wall);
  Step(2);
  EXPECT_LT(CameraSeenFromCar(*car).z, -5.0F) << "back out once the wall is gone";
}

// The shop's own camera zooms in on the stand each time the shop opens.
TEST_F(GameplayDriveTest, EnteringTheShopZoomsItsCameraIn) {
  ASSERT_NE(StartDrive(), nullptr);
  engine::Camera* shop = nullptr;
  for (engine::Camera* c : engine::FindObjectsOfType<engine::Camera>(true))
    if (c->gameObject().name == "ShopCamera") shop = c;
  ASSERT_NE(shop, nullptr);
  for (int entry = 0; entry < 2; ++entry) {
    shop->gameObject().SetActive(true);
    Step();
    EXPECT_GT(shop->fieldOfView, 55.0F) << "entry " << entry;
    StepSeconds(1.0);
    EXPECT_NEAR(shop->fieldOfView, 42.0F, 0.01F) << "entry " << entry;
    shop->gameObject().SetActive(false);
    Step();
  }
}

// The first drive's tutorial: page by page the hint arrow goes to what the page talks about
// (the tap, the pedals, the score, the coins, the view, the minimap), tip first.
TEST_F(GameplayDriveTest, TheTutorialArrowPointsAtEachPagesSubject) {
  engine::Prefs::DeleteKey("TutorialSeen");
  ASSERT_NE(StartDrive(), nullptr);
  auto* tutorial = engine::FindObjectOfType<game::TutorialController>();
  ASSERT_NE(tutorial, nullptr);
  auto* pointer = engine::FindObjectOfType<game::TutorialArrow>();
  ASSERT_NE(pointer, nullptr);
  engine::RectTransform* arrow = pointer->rect.Get();
  ASSERT_NE(arrow, nullptr);
  ASSERT_EQ(tutorial->tutorialPoses.size(), 6U);
  std::vector<Vector3> seen;
  for (std::size_t page = 0; page < 6; ++page) {
    Step(2);
    const engine::RectTransform* subject = tutorial->tutorialPoses[page].Get();
    ASSERT_NE(subject, nullptr) << "page " << page;
    EXPECT_LT(Vector3::Distance(arrow->position(), subject->position()), 1.0F) << "page " << page;
    seen.push_back(arrow->position());
    tutorial->OnPointerDown(engine::PointerEventData{});
  }
  EXPECT_FALSE(tutorial->gameObject().activeInHierarchy()) << "the last tap closes it";
  const Vector3 screen{960.0F, 540.0F, 0.0F};  // the middle of the 1920 × 1080 reference
  EXPECT_GT(Vector3::Distance(seen[2], screen), 300.0F) << "the score is up at the top";
  EXPECT_GT(Vector3::Distance(seen[2], seen[3]), 300.0F) << "the coins are elsewhere";
}

// Besides the six on the player's trail, two police cars lead the player's car: they get its
// body when it spawns, notice it close by and drive at it.
TEST_F(GameplayDriveTest, InterceptorsChaseThePlayersCar) {
  kit::CarController* car = StartDrive();
  ASSERT_NE(car, nullptr);
  const std::vector<game::CopAiControl*> interceptors =
      engine::FindObjectsOfType<game::CopAiControl>();
  ASSERT_EQ(interceptors.size(), 2U);
  EXPECT_EQ(engine::FindObjectsOfType<game::PursuitAIControl>().size(), 6U);
  for (const game::CopAiControl* cop : interceptors)
    EXPECT_EQ(cop->TargetRB.Get(), car->rigidbody());
  // The player stops 25 m ahead of the first one, in its lane.
  game::CopAiControl& cop = *interceptors.front();
  car->transform().SetPositionAndRotation(
      cop.transform().position() + cop.transform().forward() * 25.0F + Vector3{0.0F, 0.3F, 0.0F},
      cop.transform().rotation());
  car->rigidbody()->SetVelocity(Vector3::Zero());
  Step();
  const float before = Vector3::Distance(cop.transform().position(), car->transform().position());
  StepSeconds(2.0);
  EXPECT_TRUE(cop.InPursuit);
  EXPECT_LT(Vector3::Distance(cop.transform().position(), car->transform().position()),
            before - 5.0F);
}

}  // namespace
