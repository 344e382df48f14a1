/*
 * Checks two pieces of scene setup: the component that forces landscape orientation, and the
 * manager that passes the player's car on to the camera. Each test builds its objects by hand and
 * reads back the fields the component has written.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Platform.h"
#include "game/flow/GameManager.h"
#include "game/flow/OrientationManager.h"
#include "kit/CameraController.h"
#include "kit/StandardCar.h"
#include "kit/VehicleController.h"
#include "tests/support/EngineFixture.h"

namespace {

class SceneSetupTest : public testing_support::EngineTest {};

TEST_F(SceneSetupTest, OrientationIsLandscapeOnly) {
  engine::Screen& screen = engine::Platform::screen();
  // Each value set here is the opposite of what is expected, so a component that did nothing would
  // fail.
  screen.orientation = engine::ScreenOrientation::Portrait;
  screen.autorotateToPortrait = true;
  screen.autorotateToPortraitUpsideDown = true;
  screen.autorotateToLandscapeRight = false;
  engine::GameObject::Create("Orientation").AddComponent<game::OrientationManager>();
  // The orientation is checked only after a frame, which gives the new component time to start.
  Step();
  EXPECT_EQ(screen.orientation, engine::ScreenOrientation::LandscapeLeft);
  EXPECT_FALSE(screen.autorotateToPortrait);
  EXPECT_FALSE(screen.autorotateToPortraitUpsideDown);
  EXPECT_TRUE(screen.autorotateToLandscapeLeft);
  EXPECT_TRUE(screen.autorotateToLandscapeRight);
}

TEST_F(SceneSetupTest, GameManagerHandsTheCarToTheCamera) {
  auto& camera = engine::GameObject::Create("Camera").AddComponent<kit::CameraController>();
  auto& manager = engine::GameObject::Create("Manager").AddComponent<game::GameManager>();
  // The camera is assigned before SetCar, which passes the vehicle on at once: no frame is stepped
  // before the checks.
  manager.carCamera = camera;
  engine::GameObject& car = kit::BuildStandardCar();
  auto* vehicle = car.GetComponent<kit::VehicleController>();
  ASSERT_NE(vehicle, nullptr);
  manager.SetCar(vehicle);
  EXPECT_EQ(camera.vehicle.Get(), vehicle);
  EXPECT_EQ(manager.car().Get(), vehicle);
}

}  // namespace
