/*
 * Covers the parts between a player and a vehicle: recording the vehicle, following it with a
 * camera, feeding it keys and touches, and finding the single live object of a type. The vehicle
 * tests spawn the standard car and run physics so that input and camera have frames to act in. The
 * single-instance tests add, hide and destroy objects and ask for the instance after each change.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Platform.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/physics/Rigidbody.h"
#include "kit/BikeController.h"
#include "kit/CameraController.h"
#include "kit/InputModel.h"
#include "kit/PlayerInitializer.h"
#include "kit/SingleInstance.h"
#include "kit/UserInput.h"
#include "tests/kit/KitFixture.h"

namespace kit_tests {
namespace {

using PlayerSideTest = KitTest;

// Initialize reports whether the vehicle is a car, not whether it was stored. Each refusal logs
// the error once, so the bike and the null reference make two.
TEST_F(PlayerSideTest, PlayerInitializerRecordsTheCarOrLogsWhenThereIsNone) {
  kit::CarController& car = SpawnCar();
  auto& initializer = engine::GameObject::Create("Hud").AddComponent<kit::PlayerInitializer>();
  EXPECT_TRUE(initializer.Initialize(engine::Ref<kit::VehicleController>(car)));
  EXPECT_EQ(initializer.vehicle.Get(), &car);
  EXPECT_EQ(initializer.car.Get(), &car);
  EXPECT_FALSE(log().Contains("Error initialize player"));

  engine::GameObject& bikeObject = engine::GameObject::Create("Bike");
  bikeObject.AddComponent<engine::Rigidbody>();
  auto& bike = bikeObject.AddComponent<kit::BikeController>();
  // A bike is a vehicle but not a car: it replaces the stored vehicle, and the car recorded
  // earlier is cleared rather than left stale.
  EXPECT_FALSE(initializer.Initialize(engine::Ref<kit::VehicleController>(bike)));
  EXPECT_EQ(initializer.vehicle.Get(), &bike);
  EXPECT_EQ(initializer.car.Get(), nullptr);
  EXPECT_FALSE(initializer.Initialize(nullptr));
  EXPECT_EQ(log().Count("Error initialize player: Car is null"), 2);
}

TEST_F(PlayerSideTest, CameraControllerJumpsBehindTheVehicleAndFollows) {
  kit::CarController& car = SpawnCar({0.0F, 0.0F, 0.0F}, 90.0F);
  auto& camera = engine::GameObject::Create("Camera").AddComponent<kit::CameraController>();
  ASSERT_TRUE(camera.Initialize(engine::Ref<kit::VehicleController>(car)));
  // Read without stepping a frame, so the camera must have been placed by Initialize itself. A
  // heading of 90 degrees faces +x, which puts the camera at minus its distance on x.
  const engine::Vector3 at = camera.transform().position();
  EXPECT_NEAR(at.x, -camera.distance, 0.05F) << "behind a car facing +x";
  EXPECT_NEAR(at.y, camera.height, 0.05F);
  EXPECT_GT(engine::Vector3::Dot(camera.transform().forward(), engine::Vector3::Right()), 0.9F);

  car.input().throttle = 1.0F;
  RunPhysics(3.0F);
  // The camera trails a moving car, so it is only required to be within 5 m of where it wants to
  // be.
  EXPECT_LT(engine::Vector3::Distance(camera.transform().position(), camera.DesiredPosition()),
            5.0F);
  EXPECT_GT(camera.transform().position().x, 0.0F) << "followed the car";
}

// The same press is checked at three places: the input component, the shared player model and the
// car. SpawnCar turns player control off, so it has to be switched on here.
TEST_F(PlayerSideTest, UserInputFeedsPlayerControlledCarsFromKeysAndTouches) {
  engine::GameObject& controls = engine::GameObject::Create("Controls");
  auto& user = controls.AddComponent<kit::UserInput>();
  kit::CarController& car = SpawnCar();
  car.playerControlled = true;
  engine::ScriptedInputBackend& script = engine::Input::Script();

  script.PressKey(engine::KeyCode::kW);
  script.PressKey(engine::KeyCode::kD);
  script.PressKey(engine::KeyCode::kSpace);
  RunPhysics(0.1F);
  EXPECT_EQ(user.controls().throttle, 1.0F);
  EXPECT_EQ(kit::InputModel::player().steering, 1.0F);
  EXPECT_EQ(car.input().throttle, 1.0F);
  EXPECT_EQ(car.input().steering, 1.0F);
  EXPECT_TRUE(car.input().handbrake);
  // Lets go of W and D, so the touches below are the only input left.
  script.ReleaseAll();

  const engine::Screen& screen = engine::Platform::screen();
  // Turns fractions of the screen into pixels, which keeps the touches on their controls at any
  // size: 0.8 of a width of 1000 is 800.
  const auto at = [&](float x, float y) {
    return engine::Vector2{x * static_cast<float>(screen.width),
                           y * static_cast<float>(screen.height)};
  };
  script.TouchDown(1, at(0.8F, 0.1F));   // brake pedal
  script.TouchDown(2, at(0.05F, 0.1F));  // steer left
  RunPhysics(0.1F);
  // The brake arrives on the throttle axis as -1, opposite to the +1 of W.
  EXPECT_EQ(car.input().throttle, -1.0F);
  EXPECT_EQ(car.input().steering, -1.0F);
  EXPECT_FALSE(car.input().handbrake);

  // Both fingers are still down, so the zero below comes from switching the component off and not
  // from a release.
  controls.SetActive(false);
  RunPhysics(0.1F);
  EXPECT_EQ(car.input().throttle, 0.0F) << "controls stop with the input component";
}

// The base is a template over the class itself, so Director and the other test classes do not
// share an instance.
class Director : public kit::SingleInstance<Director> {};

// Overrides the creation step without calling the base; still reachable.
class Forgetful : public kit::SingleInstance<Forgetful> {
 protected:
  void OnCreate() override {}
};

TEST_F(PlayerSideTest, SingleInstanceIsTheLatestLiveOne) {
  EXPECT_EQ(Director::instance(), nullptr);
  auto& first = engine::GameObject::Create("A").AddComponent<Director>();
  EXPECT_EQ(Director::instance(), &first);
  auto& second = engine::GameObject::Create("B").AddComponent<Director>();
  EXPECT_EQ(Director::instance(), &second);
  engine::Destroy(second.gameObject());
  // The destroyed object is dealt with by a frame before the instance is asked for again.
  Step();
  EXPECT_EQ(Director::instance(), &first) << "falls back to the one still in the scene";
  engine::Destroy(first.gameObject());
  Step();
  EXPECT_EQ(Director::instance(), nullptr);

  auto& forgetful = engine::GameObject::Create("C").AddComponent<Forgetful>();
  EXPECT_EQ(Forgetful::instance(), &forgetful);
}

// A type of its own, so the first search starts with none alive and nothing remembered from the
// test above.
class Latecomer : public kit::SingleInstance<Latecomer> {
 protected:
  void OnCreate() override {}
};

// A search that found nothing is remembered, but never past the moment one could be found.
TEST_F(PlayerSideTest, SingleInstanceMissIsForgottenWhenOneCanBeFound) {
  EXPECT_EQ(Latecomer::instance(), nullptr);
  EXPECT_EQ(Latecomer::instance(), nullptr) << "asked again with nothing changed";
  engine::GameObject& hidden = engine::GameObject::Create("Hidden");
  hidden.SetActive(false);
  auto& late = hidden.AddComponent<Latecomer>();
  // This miss comes after the component was added, so activating its object must be enough to
  // clear it.
  EXPECT_EQ(Latecomer::instance(), nullptr) << "an inactive one is not findable";
  hidden.SetActive(true);
  EXPECT_EQ(Latecomer::instance(), &late) << "found once its object is active";
  engine::Destroy(hidden);
  Step();
  EXPECT_EQ(Latecomer::instance(), nullptr);
  // The miss just above must be dropped by the adding alone, as no frame runs in between.
  auto& again = engine::GameObject::Create("Again").AddComponent<Latecomer>();
  EXPECT_EQ(Latecomer::instance(), &again) << "found right after it is added";
}

}  // namespace
}  // namespace kit_tests
