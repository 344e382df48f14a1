/*
 * Exercises parts of the player's car and bike: the camera distance with a trailer, the takeover
 * of a plain controller, the wheelie, flare-driven lights and baked meshes. Most tests build
 * objects in an engine scene, set component fields, and call Step where per-frame code has to run
 * before a result is read. The wheelie tests share a fixture that joins a body, a bike and a
 * wheelie component, and they read the lift angle from the movement's Velocity. InertialMovement
 * is also tested alone, without a scene, so its arithmetic can be followed by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/math/Quaternion.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/LensFlare.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/car/BakedMesh.h"
#include "game/car/CarLight_Flare.h"
#include "game/car/CustomCarController.h"
#include "game/car/InertialMovement.h"
#include "game/car/Whellie.h"
#include "kit/BikeController.h"
#include "kit/StandardCar.h"
#include "kit/Trailer.h"
#include "tests/support/EngineFixture.h"

namespace game_car_tests {
namespace {

using PlayerCarTest = testing_support::EngineTest;

TEST_F(PlayerCarTest, CameraDistanceFollowsTheTrailerAtOnce) {
  engine::GameObject& root = kit::BuildStandardCar();
  auto& car = game::CustomCarController::AddTo(root);
  car._maxCameraDistance = 8.0F;
  car._maxCameraDistanceTrailer = 15.0F;
  engine::GameObject& trailerObject = engine::GameObject::Create("Trailer");
  trailerObject.AddComponent<engine::Rigidbody>().mass = 300.0F;
  auto& trailer = trailerObject.AddComponent<kit::Trailer>();
  EXPECT_FLOAT_EQ(car.maxCameraDistance(), 8.0F);
  // No Step runs between connecting and reading, so the distance has to follow the connection
  // itself and cannot wait for a frame update.
  car.ConnectTrailer(trailer);
  EXPECT_FLOAT_EQ(car.maxCameraDistance(), 15.0F);
  car.DisconnectTrailer();
  EXPECT_FLOAT_EQ(car.maxCameraDistance(), 8.0F);
}

TEST_F(PlayerCarTest, AddToTakesOverAPlainControllerAndReloadRereadsTheWheels) {
  engine::GameObject& root = kit::BuildStandardCar();
  auto* plain = root.GetComponent<kit::CarController>();
  plain->vehicleName = "Plain";
  plain->steeringWheelMaxAngle = 300.0F;
  // Kept apart from the old component, so the comparisons below do not depend on what the takeover
  // leaves in it.
  const auto engineConfig = plain->engineConfig;
  const auto wheels = plain->wheels;
  auto& custom = game::CustomCarController::AddTo(root);
  EXPECT_EQ(custom.vehicleName, "Plain");
  EXPECT_FLOAT_EQ(custom.steeringWheelMaxAngle, 300.0F);
  EXPECT_EQ(custom.engineConfig, engineConfig);
  EXPECT_EQ(custom.wheels, wheels);
  EXPECT_EQ(custom.centerOfMass.Get(), root.transform().Find("CenterOfMass"));
  EXPECT_FALSE(plain->IsEnabled()) << "it must not drive the body until it is gone";
  // Up to here the old controller is disabled but still exists. This frame removes it, so plain
  // must not be used below.
  Step();
  EXPECT_EQ(root.GetComponents<kit::CarController>().size(), 1U);
  EXPECT_EQ(root.GetComponent<kit::CarController>(), &custom);

  EXPECT_EQ(custom.drivenWheelCount(), 2);
  for (const auto& wheel : custom.wheels)
    wheel->DriveWheel = true;
  EXPECT_EQ(custom.drivenWheelCount(), 2) << "read only at initialisation";
  // The count is cached, so code that changes DriveWheel on a running car has to call Reload
  // before the new wheels count as driven: 2 becomes 4 only here.
  custom.Reload();
  EXPECT_EQ(custom.drivenWheelCount(), 4);
}

TEST(InertialMovementTest, RisesFallsAndRestsAtZero) {
  // The values are velocity, acceleration, brake force and inertia. The first update gives 50 + 10
  // - 5 = 55. With the brake at 100, half a second gives 55 + 5 - 50 = 10. From 120 the
  // acceleration is ignored and only the inertia counts, which gives 115.
  game::InertialMovement m{50.0F, 10.0F, 0.0F, 5.0F};
  m.Update(1.0F);
  EXPECT_FLOAT_EQ(m.Velocity, 55.0F) << "+ acceleration − inertia";
  m.brakeForce = 100.0F;
  m.Update(0.5F);
  EXPECT_FLOAT_EQ(m.Velocity, 10.0F) << "the brake force replaces the inertia";
  m.Velocity = 120.0F;
  m.brakeForce = 0.0F;
  m.Update(1.0F);
  EXPECT_FLOAT_EQ(m.Velocity, 115.0F) << "no rise at or above 100";
  // Starts below zero, so the update has to bring the velocity up to exactly 0 and not let it sink
  // further.
  m = game::InertialMovement{-3.0F, 0.0F, 40.0F, 5.0F};
  m.Update(0.1F);
  EXPECT_FLOAT_EQ(m.Velocity, 0.0F);
  EXPECT_FLOAT_EQ(m.brakeForce, 0.0F) << "cleared on reaching 0";
}

// A floating bike (no gravity, no ground), so the only pitch kick is the wheelie's landing.
class WhellieTest : public testing_support::EngineTest {
 protected:
  WhellieTest() {
    engine::GameObject& root = engine::GameObject::Create("Bike");
    body = &root.AddComponent<engine::Rigidbody>();
    body->mass = 220.0F;
    body->useGravity = false;
    // Without drag, the spin a kick gives can be read undamped after the frame.
    body->angularDrag = 0.0F;
    engine::GameObject& frame = engine::GameObject::Create("Frame", &root.transform());
    frame.transform().SetLocalPosition({0.0F, 0.8F, 0.0F});
    frame.AddComponent<engine::BoxCollider>().size = engine::Vector3{0.4F, 0.5F, 1.6F};
    bike = &root.AddComponent<kit::BikeController>();
    // The tests write the throttle into bike->input() themselves.
    bike->playerControlled = false;
    bike->crashAngle = 180.0F;  // the kicks must not end the ride
    // The sign of z picks name and role: 0.75 becomes the front wheel, -0.75 the rear one.
    for (const float z : {0.75F, -0.75F}) {
      engine::GameObject& object =
          engine::GameObject::Create(z > 0 ? "Front" : "Rear", &root.transform());
      object.transform().SetLocalPosition({0.0F, 0.45F, z});
      object.AddComponent<engine::WheelCollider>().radius = 0.32F;
      auto& wheel = object.AddComponent<kit::Wheel>();
      (z > 0 ? bike->frontWheel : bike->rearWheel) = engine::Ref<kit::Wheel>(wheel);
    }
    engine::GameObject& model = engine::GameObject::Create("View", &root.transform());
    // Created without a parent: the wheelie component hangs it on the bike at the rear wheel and
    // moves the view beneath it, which the first wheelie test checks.
    engine::GameObject& pivot = engine::GameObject::Create("Pivot");
    engine::GameObject& wheelieObject = engine::GameObject::Create("Wheelie");
    wheelie = &wheelieObject.AddComponent<game::Whellie>();
    wheelie->bikeController.Reset(bike);
    wheelie->view.Reset(&model.transform());
    wheelie->pivotPoint.Reset(&pivot.transform());
  }

  // The movement keeps the lift angle, in degrees, in its Velocity field.
  float angle() const { return wheelie->movement.Velocity; }
  // Takes only the part of the spin about the bike's right axis, so yaw and roll never count as a
  // kick.
  float Pitch() const {
    return engine::Vector3::Dot(body->angularVelocity(), bike->transform().right());
  }

  // Frames for `seconds`, counting the frames in which the body took a pitch kick. The body is
  // held level and still between frames, so each frame's spin is that frame's kick alone.
  int RunCountingKicks(double seconds) {
    int kicks = 0;
    // Frames are a sixtieth of a second. Rounding, not truncating, keeps a product that falls just
    // short of a whole number from losing a frame.
    const int frames = static_cast<int>(std::lround(seconds * 60.0));
    for (int i = 0; i < frames; ++i) {
      Step();
      const float pitch = Pitch();
      if (pitch > 1.0F) ++kicks;
      EXPECT_GT(pitch, -1.0F) << "a kick lifts the front";
      // With no drag the spin would last, and one kick would be counted again in every later
      // frame.
      body->SetAngularVelocity(engine::Vector3::Zero());
      body->transform().SetRotation(engine::Quaternion::Identity());
    }
    return kicks;
  }

  // Not owned: the components belong to the game objects created in the constructor.
  engine::Rigidbody* body = nullptr;
  kit::BikeController* bike = nullptr;
  game::Whellie* wheelie = nullptr;
};

// The phases build on each other, since angle, inertia and the readiness for the next kick carry
// over from one run to the next. Moving or shortening a phase changes what the later ones start
// from.
TEST_F(WhellieTest, RisesTowardHundredUnderTorqueAndKicksOncePerLanding) {
  // The movement starts with some acceleration: a small rise and one landing.
  EXPECT_EQ(RunCountingKicks(1.0), 1);
  engine::Transform& pivot = *wheelie->pivotPoint;
  EXPECT_EQ(pivot.parent(), &bike->transform());
  EXPECT_EQ(wheelie->view->parent(), &pivot);
  EXPECT_LT(engine::Vector3::Distance(pivot.position(), bike->rearWheel->transform().position()),
            1e-3F);

  bike->input().throttle = 1.0F;
  EXPECT_EQ(RunCountingKicks(2.0), 0);
  // The rate is taken over the third second alone, so the start of the rise does not lower it.
  const float early = angle();
  EXPECT_EQ(RunCountingKicks(1.0), 0);
  const float rate = angle() - early;
  EXPECT_GT(rate, 25.0F) << "close to 30 degrees per second at full torque";
  EXPECT_LE(rate, 30.5F);
  EXPECT_LT(wheelie->movement.Inertia, 5.0F);
  EXPECT_GT(bike->transform().InverseTransformDirection(wheelie->view->forward()).y, 0.3F)
      << "front up";
  // At about 30 degrees per second the limit of 100 takes a little over three seconds, so seven
  // seconds of throttle are ample.
  EXPECT_EQ(RunCountingKicks(4.0), 0);
  EXPECT_GE(angle(), 99.0F);
  EXPECT_EQ(RunCountingKicks(1.0), 0);
  // The rise stops only once a frame starts at 100 or more, so the last rising frame can overshoot
  // by about 30 / 60 = 0.5 degrees. The bounds of 99 and 101 leave room for that.
  EXPECT_LT(angle(), 101.0F) << "stops growing at 100";

  bike->input().throttle = 0.0F;
  EXPECT_EQ(RunCountingKicks(5.0), 1) << "one kick on the way down";
  EXPECT_LE(angle(), 0.0F);
  // Inertia runs against the torque: below 5 at full throttle, above 95 after the throttle has
  // been closed for a while.
  EXPECT_GT(wheelie->movement.Inertia, 95.0F);
  EXPECT_EQ(RunCountingKicks(1.0), 0) << "the next kick needs a rise first";

  bike->input().throttle = 1.0F;
  EXPECT_EQ(RunCountingKicks(1.0), 0);
  bike->input().throttle = 0.0F;
  // The second of throttle raised the front again, which makes the next landing kick once more.
  EXPECT_EQ(RunCountingKicks(3.0), 1);
}

TEST_F(WhellieTest, ACrashBringsTheFrontDownAtTheCrashBrake) {
  bike->input().throttle = 1.0F;
  StepSeconds(4.0);
  const float raised = angle();
  // The fall measured below may reach 26 degrees. Starting above 40 keeps it clear of 0, where it
  // would stop early and spoil the rate.
  ASSERT_GT(raised, 40.0F);
  engine::Input::Script().TapKey(engine::KeyCode::kE);  // the test key
  Step();
  EXPECT_TRUE(bike->crashed());
  EXPECT_FLOAT_EQ(wheelie->movement.brakeForce, game::Whellie::kCrashBrake);
  StepSeconds(0.2);
  // The difference also spans the frame of the key tap, so up to 13 frames of falling count: 13 /
  // 60 × 100 is about 21.7, inside the tolerance around 20.
  EXPECT_NEAR(raised - angle(), 0.2F * 100.0F, 6.0F) << "about 100 degrees per second";
  StepSeconds(1.0);
  EXPECT_LE(angle(), 0.0F);
  EXPECT_FLOAT_EQ(wheelie->movement.brakeForce, 0.0F) << "reset at 0";
}

TEST_F(WhellieTest, WheelieForceEasesThePivotAndLiftsANegativePitchToZero) {
  Step();
  wheelie->eul = engine::Vector3{-5.0F, 0.0F, 0.0F};
  wheelie->WheelieForce(30.0F);
  // A negative pitch is set to 0 in this call and not eased: going 5/6 of the way from -5 to 30
  // would give about 24.2. The next call starts at 0 and covers 5/6 of 30, which is 25.
  EXPECT_FLOAT_EQ(wheelie->eul.x, 0.0F);
  wheelie->WheelieForce(30.0F);  // factor 50 × 1/60 of the way
  EXPECT_NEAR(wheelie->eul.x, 25.0F, 0.01F);
  EXPECT_NEAR(wheelie->pivotPoint->localEulerAngles().x, 25.0F, 0.05F);
}

TEST_F(PlayerCarTest, AFlareLightTakesItsFlaresBrightness) {
  engine::GameObject& lamp = engine::GameObject::Create("Headlight");
  auto& flare = lamp.AddComponent<engine::LensFlare>();
  flare.brightness = 0.35F;
  auto& light = lamp.AddComponent<game::CarLight_Flare>();
  light.flare.Reset(&flare);
  // Assigning the flare changes nothing yet; the default size stays until a frame has run.
  EXPECT_FLOAT_EQ(light.size, 1.0F);
  Step();
  EXPECT_FLOAT_EQ(light.size, 0.35F);
}

TEST_F(PlayerCarTest, BakedMeshStandsInForTheSkinnedPose) {
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->vertices() = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  mesh->SetTriangles({0, 1, 2});
  // Only the second vertex moves, by 1 along x at full weight 100. Weight 50 therefore puts it at
  // 1 + 0.5 = 1.5.
  mesh->AddBlendShape("Size", {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}});
  engine::GameObject& skinnedObject = engine::GameObject::Create("Skinned");
  auto& skinned = skinnedObject.AddComponent<engine::SkinnedMeshRenderer>();
  skinned.sharedMesh() = mesh;
  auto paint = std::make_shared<engine::Material>("Default", "Paint");
  skinned.sharedMaterials() = {paint};
  skinned.SetBlendShapeWeight(0, 50.0F);

  // Both settings run on the same source: without keepMaterials the target takes over the source's
  // paint, with it the target keeps its own material.
  for (const bool keep : {false, true}) {
    engine::GameObject& target = engine::GameObject::Create("Baked");
    auto& baker = target.AddComponent<game::BakedMesh>();
    baker.filter.Reset(&target.AddComponent<engine::MeshFilter>());
    auto& renderer = target.AddComponent<engine::MeshRenderer>();
    // Switched off first, so the check below proves that SetBaked turns the renderer on.
    renderer.SetEnabled(false);
    auto own = std::make_shared<engine::Material>("Default", "Own");
    renderer.sharedMaterials() = {own};
    baker.renderer.Reset(&renderer);
    baker.keepMaterials = keep;
    // The first round leaves the source inactive, so it is switched on again to make the hiding
    // visible in the second.
    skinnedObject.SetActive(true);
    baker.SetBaked(skinned);
    ASSERT_TRUE(baker.mesh);
    EXPECT_FLOAT_EQ(baker.mesh->vertices()[1].x, 1.5F) << "the pose at 50 %";
    EXPECT_EQ(baker.filter->sharedMesh(), baker.mesh);
    EXPECT_FALSE(skinnedObject.activeSelf());
    EXPECT_TRUE(renderer.IsEnabled());
    EXPECT_EQ(renderer.sharedMaterial(), keep ? own : paint);
  }
}

}  // namespace
}  // namespace game_car_tests
