/*
 * Exercises the driving camera, its collision and shake, and the touch input that turns it.
 * CarCamera follows a car and hands its lens to a VirtualCamera, whose field of view reaches the
 * main camera; the tests set a velocity or drive the car, step frames and read the resulting
 * angles. CustomMobileDrag turns fingers, mouse and wheel into drag and pinch events, and
 * DragTransform and OrbitCameraDrag show what such values do to a pivot or an orbit. Components
 * are wired by hand, so references are set before the frames that use them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Objects.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/MathUtil.h"
#include "engine/core/math/Quaternion.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/car/CustomInput.h"
#include "game/gameplay/CameraColision.h"
#include "game/gameplay/CameraShake.h"
#include "game/gameplay/CameraTransitions.h"
#include "game/gameplay/CarCamera.h"
#include "game/gameplay/CustomMobileDrag.h"
#include "game/gameplay/DragTransform.h"
#include "game/gameplay/OrbitCameraDrag.h"
#include "game/gameplay/OrbitalTransposer.h"
#include "game/gameplay/VirtualCamera.h"
#include "kit/StandardCar.h"
#include "tests/game/gameplay/GameplayFixture.h"

namespace {

using Mavren::CarCamera;

// Brings an angle to its signed form, so 350 reads as -10 and can be compared with limits around
// zero.
float Wrapped(float degrees) {
  return engine::DeltaAngle(0.0F, degrees);
}

class CarCameraTest : public game_gameplay_tests::GameplayTest {
 protected:
  // The rig with its virtual camera, driving the main camera, following a real car model.
  void Build() {
    car = &SpawnCar();
    engine::GameObject& main = engine::GameObject::Create("Main Camera");
    // Camera::main() is read by the tests below and goes by this tag.
    main.tag = engine::Camera::kMainCameraTag;
    main.AddComponent<engine::Camera>();
    engine::GameObject& rig = engine::GameObject::Create("Rig");
    camera = &rig.AddComponent<CarCamera>();
    // Set explicitly because the tests' numbers rest on them: height 2 and distance 6 give the
    // local position (0, 2, -6).
    camera->ySmoothness = 4.0F;
    camera->cameraHeight = 2.0F;
    camera->cameraDistance = 6.0F;
    virtualCamera = &engine::GameObject::Create("Virtual", &rig.transform())
                         .AddComponent<game::VirtualCamera>();
    camera->virtualCamera = virtualCamera;
    auto& input = engine::GameObject::Create("Input").AddComponent<game::CustomInput>();
    // Doubles the finger's movement, which the rig then halves, so drag amounts in these tests
    // equal the finger's values in size.
    input.cameraRotateSensitivity = 2.0F;
    camera->input = &input;
    ASSERT_TRUE(camera->Initialize(engine::Ref<kit::VehicleController>(*car)));
    // Lets the car and the rig settle before a test takes its first reading.
    Step(30);
  }
  // Holds the car at `velocity` (world, m/s) without the physics step changing it.
  void Hold(engine::Vector3 velocity) {
    engine::Rigidbody& body = *car->rigidbody();
    body.SetVelocity(velocity);
    // The velocity stays readable for the camera while physics leaves the body alone. A test that
    // wants to drive afterwards has to switch this back on.
    body.simulated = false;
  }

  game::CustomCarController* car = nullptr;
  CarCamera* camera = nullptr;
  game::VirtualCamera* virtualCamera = nullptr;
};

TEST_F(CarCameraTest, FieldOfViewWidensWithSpeedFrom50AtRestTo90At100) {
  Build();
  for (const auto& [speed, fov] : std::vector<std::pair<float, float>>{
           {0.0F, 50.0F}, {50.0F, 70.0F}, {100.0F, 90.0F}, {150.0F, 110.0F}}) {
    Hold(car->transform().forward() * speed);
    // One frame is enough: the field of view follows the speed directly, without easing.
    Step();
    EXPECT_NEAR(virtualCamera->fieldOfView, fov, 1e-3F) << speed;
    EXPECT_NEAR(engine::Camera::main()->fieldOfView, fov, 1e-3F) << "the lens reaches the camera";
  }
  const engine::Vector3 local = virtualCamera->transform().localPosition();
  EXPECT_EQ(local, (engine::Vector3{0.0F, 2.0F, -6.0F}));
}

TEST_F(CarCameraTest, AtRestTheRigNeitherFollowsTheYawNorReturnsAFingerOffset) {
  Build();
  Hold(engine::Vector3::Zero());
  const float yaw = camera->transform().eulerAngles().y;
  // Turns the standing car under the rig. The yaw must not follow, because the smoothing is 0 at
  // rest.
  car->transform().SetRotation(engine::Quaternion::Euler(0.0F, 90.0F, 0.0F));
  camera->OnDrag({4.0F, 10.0F});
  EXPECT_FLOAT_EQ(camera->dragAmount.x, 4.0F) << "× sensitivity 2 × 0.5";
  EXPECT_FLOAT_EQ(camera->dragAmount.y, -10.0F);
  // Twice the 1.5 s hold, so the offset survives because the car is standing and not because the
  // hold is still running.
  StepSeconds(3.0);
  EXPECT_EQ(camera->currentYSmoothness, 0.0F);
  // The finger's offset is kept apart from currentAngle, which is why this stays at zero while
  // dragAmount.y is -10.
  EXPECT_NEAR(Wrapped(camera->currentAngle.y - yaw), 0.0F, 1e-3F);
  EXPECT_FLOAT_EQ(camera->dragAmount.y, -10.0F) << "a standing car keeps the offset";
  EXPECT_NEAR(camera->transform().position().x, car->rigidbody()->worldCenterOfMass().x, 1e-4F);

  // At speed the offset returns after the 1.5 s hold and the rig turns after the car.
  camera->OnDrag({0.0F, 10.0F});
  Hold(car->transform().forward() * 90.0F);
  // 1.4 s is just inside the hold and 1.7 s just past it, so the two checks enclose the moment
  // when the offset goes.
  StepSeconds(1.4);
  EXPECT_FLOAT_EQ(camera->dragAmount.y, -20.0F);
  StepSeconds(0.3);
  EXPECT_FLOAT_EQ(camera->dragAmount.y, 0.0F);
  EXPECT_GT(Wrapped(camera->currentAngle.y - yaw), 30.0F);
}

TEST_F(CarCameraTest, ReversingFasterThanTwoSwingsHalfwayRoundWithoutRolling) {
  Build();
  // Drift-like travel: moving at 30 degrees to the heading sets the swing and the roll.
  const engine::Vector3 forward = car->transform().forward();
  const engine::Vector3 right = car->transform().right();
  // 0.5236 rad is 30 degrees. The swing is expected to be that angle divided by 1.3, about 23.1
  // degrees.
  Hold((forward * std::cos(0.5236F) + right * std::sin(0.5236F)) * 15.0F);
  StepSeconds(1.0);
  EXPECT_NEAR(camera->targetPivotAngle, 30.0F / 1.3F, 0.5F);
  EXPECT_GT(camera->currentAngle.z, 1.0F) << "leans into the drift";

  // Into reverse for real, then held backwards at 2 m/s and at 3 m/s.
  car->rigidbody()->simulated = true;
  car->rigidbody()->SetVelocity(engine::Vector3::Zero());
  car->input() = kit::VehicleInput{0.0F, -1.0F, false, false};
  for (int i = 0; i < 300 && car->currentGear() >= 0; ++i)
    Step();
  ASSERT_LT(car->currentGear(), 0);
  // Read after the shift, because stopping and backing up may have moved both values since the
  // drift.
  const float swing = camera->targetPivotAngle;
  const float roll = camera->currentAngle.z;
  // Exactly 2 m/s does not count as faster than 2, so the swing must be untouched. 3 m/s crosses
  // the limit.
  Hold(-car->transform().forward() * 2.0F);
  StepSeconds(0.5);
  EXPECT_EQ(camera->targetPivotAngle, swing) << "at 2 the swing stays";
  Hold(-car->transform().forward() * 3.0F);
  StepSeconds(1.0);
  EXPECT_EQ(camera->targetPivotAngle, 180.0F);
  // The target jumps to 180 at once, while the pivot itself moves there gradually, so one second
  // in it is only required to be on its way.
  EXPECT_GT(camera->pivotAngle.y, swing + 5.0F) << "easing round";
  EXPECT_EQ(camera->currentAngle.z, roll) << "no roll change in reverse";
}

// The rig's heading against the car's, in degrees (0: straight behind).
float LookOffset(const CarCamera& camera, const game::CustomCarController& car) {
  // Compares yaw alone and drops the sign, so the result lies between 0 and 180 whichever side the
  // camera is on.
  return std::fabs(
      engine::DeltaAngle(car.transform().eulerAngles().y, camera.transform().eulerAngles().y));
}

// A car handed over facing any way is seen from behind from the first frame, standing or not.
TEST_F(CarCameraTest, ANewCarIsSeenFromBehindWhicheverWayItFaces) {
  Build();
  float x = 0.0F;
  for (const float heading : {90.0F, 180.0F, -90.0F, 33.0F}) {
    // Puts the cars 20 m apart, so a new one does not appear inside the one before it.
    x += 20.0F;
    game::CustomCarController& other = SpawnCar({x, 0.0F, 0.0F});
    // The car is turned before it is handed over, since Initialize is what has to line the rig up
    // with it. The rig still carries its angle from the previous car.
    other.transform().SetRotation(engine::Quaternion::Euler(0.0F, heading, 0.0F));
    ASSERT_TRUE(camera->Initialize(engine::Ref<kit::VehicleController>(other)));
    Step();
    EXPECT_LT(LookOffset(*camera, other), 1.0F) << heading;
    StepSeconds(2.0);
    EXPECT_LT(LookOffset(*camera, other), 1.0F) << heading << ", standing";
    // Points from the car to the camera. Along the car's forward axis it must be below -5, which
    // fits a camera 6 m behind, and its sideways part must be nearly nothing. This checks the
    // final camera and not just the rig's yaw.
    const engine::Vector3 seen =
        engine::Camera::main()->transform().position() - other.transform().position();
    EXPECT_LT(engine::Vector3::Dot(seen, other.transform().forward()), -5.0F) << heading;
    EXPECT_LT(std::fabs(engine::Vector3::Dot(seen, other.transform().right())), 0.3F) << heading;
  }
}

// A handbrake spin leaves the camera looking off to the side; driving on, it is back behind the
// car within a second and a half, even at the low speed a spin ends at.
TEST_F(CarCameraTest, AfterASpinTheCameraIsSoonBackBehind) {
  Build();
  car->input() = kit::VehicleInput{0.0F, 1.0F, false, false};
  StepSeconds(3.0);
  // Full steering with the handbrake on, and no throttle, turns the car round. The next input
  // straightens the wheels and lets it slow down.
  car->input() = kit::VehicleInput{1.0F, 0.0F, true, false};
  StepSeconds(1.5);
  car->input() = kit::VehicleInput{0.0F, 0.0F, true, false};
  StepSeconds(1.0);
  const float afterSpin = LookOffset(*camera, *car);
  // Without a large offset to begin with, the last check would pass even if the camera never came
  // back.
  ASSERT_GT(afterSpin, 60.0F) << "the spin turned the car away from the camera";
  // A light throttle keeps the speed low, which is the hard case, as the rig does not turn at all
  // when the car stands still.
  car->input() = kit::VehicleInput{0.0F, 0.4F, false, false};
  StepSeconds(1.5);
  EXPECT_LT(LookOffset(*camera, *car), 20.0F)
      << "from " << afterSpin << " at " << car->currentSpeed() << " m/s";
}

TEST_F(CarCameraTest, InitializeTakesOnlyTheGamesCarAndLogsAVehicleWithoutOne) {
  Build();
  EXPECT_EQ(CarCamera::carTarget.Get(), car);
  // A car from the kit, without the game's own controller. The rig still follows it and Initialize
  // returns true, but the static carTarget is cleared so that it does not go on pointing at the
  // previous car.
  kit::CarController& plain = *kit::BuildStandardCar().GetComponent<kit::CarController>();
  EXPECT_TRUE(camera->Initialize(engine::Ref<kit::VehicleController>(plain)));
  EXPECT_EQ(CarCamera::carTarget.Get(), nullptr) << "not the game's car controller";
  EXPECT_EQ(camera->vehicle.Get(), &plain);
  // An empty reference is refused with a return value and a log entry. The frames below must then
  // pass without a vehicle.
  EXPECT_FALSE(camera->Initialize(engine::Ref<kit::VehicleController>()));
  EXPECT_TRUE(log().Contains("Error initialize player: Car is null"));
  Step(5);  // a camera without a car does nothing
}

// A pivot with the camera on its dolly line, a wall behind it at a given distance.
class CameraColisionTest : public testing_support::EngineTest {};

TEST_F(CameraColisionTest, TheCameraStopsShortOfTheFirstObstacle) {
  constexpr int kWallLayer = 9;
  struct Case {
    float wallAt;  // m behind the pivot, 0: no wall
    float expected;
  };
  // A wall at 3 m holds the camera at 2.7, a little in front of it. The distance stays between 1
  // and 4: a wall at 0.5 m still gives 1, and a wall at 10 m is out of reach and gives the same 4
  // as no wall.
  for (const Case c : {Case{3.0F, 2.7F}, Case{0.5F, 1.0F}, Case{0.0F, 4.0F}, Case{10.0F, 4.0F}}) {
    engine::GameObject& pivot = engine::GameObject::Create("Pivot");
    pivot.transform().SetPosition({0.0F, 5.0F, 0.0F});
    engine::GameObject& cam = engine::GameObject::Create("Cam", &pivot.transform());
    // Starts at 2 m, which none of the cases expects, so a matching distance must have been worked
    // out.
    cam.transform().SetLocalPosition({0.0F, 0.0F, -2.0F});
    auto& colision = cam.AddComponent<game::CameraColision>();
    colision.mask = 1 << kWallLayer;
    engine::GameObject* wall = nullptr;
    if (c.wallAt > 0.0F) {
      wall = &engine::GameObject::Create("Wall");
      wall->layer() = kWallLayer;
      // The box is 1 m thick and placed by its centre, so half a metre is added to bring its near
      // face to wallAt: for 3 the centre is at -3.5 and the face at -3.
      wall->transform().SetPosition({0.0F, 5.0F, -c.wallAt - 0.5F});
      wall->AddComponent<engine::BoxCollider>().size = engine::Vector3{10.0F, 10.0F, 1.0F};
    }
    // Off the mask, so it never blocks.
    engine::GameObject& glass = engine::GameObject::Create("Glass");
    glass.transform().SetPosition({0.0F, 5.0F, -0.3F});
    glass.AddComponent<engine::BoxCollider>().size = engine::Vector3{10.0F, 10.0F, 0.1F};
    Step(2);
    EXPECT_NEAR(colision.distance, c.expected, 1e-4F) << c.wallAt;
    EXPECT_NEAR(cam.transform().localPosition().z, -c.expected, 1e-4F) << c.wallAt;
    cam.SetActive(false);
    EXPECT_EQ(cam.transform().localPosition(), engine::Vector3::Zero()) << "back on the pivot";
    // The next case uses the same spot, so these objects are removed and a frame passes before it
    // starts.
    engine::Destroy(pivot);
    engine::Destroy(glass);
    if (wall != nullptr) engine::Destroy(*wall);
    Step();
  }
}

// A touch area over the whole screen; fingers and the mouse through the event system.
class MobileDragTest : public game_gameplay_tests::GameplayTest {
 protected:
  MobileDragTest() {
    engine::GameObject& canvas = engine::GameObject::CreateWith<engine::RectTransform>("Canvas");
    canvas.AddComponent<engine::Canvas>();
    engine::GameObject& area =
        engine::GameObject::CreateWith<engine::RectTransform>("DragArea", &canvas.transform());
    auto& rect = static_cast<engine::RectTransform&>(area.transform());
    rect.SetSizeDelta({1920.0F, 1080.0F});
    area.AddComponent<engine::Image>();
    drag = &area.AddComponent<game::CustomMobileDrag>();
    // Doubles the drags and has no effect on pinches, as the expected values below show.
    drag->customSensitivity = 2.0F;
    drag->onDrag.AddUnownedListener([this](engine::Vector2 v) { drags.push_back(v); });
    drag->onPinch.AddUnownedListener([this](float v) { pinches.push_back(v); });
    Step();
  }
  engine::ScriptedInputBackend& input = engine::Input::Script();
  game::CustomMobileDrag* drag = nullptr;
  std::vector<engine::Vector2> drags;
  std::vector<float> pinches;
};

TEST_F(MobileDragTest, ASlideTurnsBothAxesAndAHeldFingerKeepsTheLastSlide) {
  input.TouchDown(0, {900.0F, 500.0F});
  Step();
  EXPECT_TRUE(drag->isPressing);
  input.TouchMove(0, {920.0F, 500.0F});  // past the drag threshold
  Step();
  // Measured from the last position, (920, 500). The first move had just started the drag.
  input.TouchMove(0, {960.0F, 480.0F});  // 40 right, 20 down
  Step();
  ASSERT_FALSE(drags.empty());
  // Vertical movement turns about the horizontal axis, horizontal about the vertical one.
  EXPECT_EQ(drags.back(), (engine::Vector2{20.0F / 20.0F * 2.0F, -40.0F / 20.0F * 2.0F}));
  // Emptied so that the three resting frames can be counted exactly: a finger that is down but
  // still repeats the last slide once per frame.
  drags.clear();
  Step(3);  // resting
  ASSERT_EQ(drags.size(), 3U);
  for (const engine::Vector2 v : drags)
    EXPECT_EQ(v, (engine::Vector2{2.0F, -4.0F}));
  input.TouchUp(0);
  Step();
  EXPECT_FALSE(drag->isPressing);
  EXPECT_EQ(drag->slideInput, engine::Vector2::Zero());
  drags.clear();
  Step(3);
  EXPECT_TRUE(drags.empty()) << "nothing once lifted";
  EXPECT_TRUE(pinches.empty());
}

TEST_F(MobileDragTest, SpreadingTwoFingersPinchesNegativeAndClosingThemPositive) {
  input.TouchDown(0, {800.0F, 500.0F});
  input.TouchDown(1, {1000.0F, 500.0F});
  // Both fingers are known at 200 px apart before they move, which gives the pinch its starting
  // distance.
  Step(2);
  // Both moves come before the same step, so the change from 200 to 250 px is seen as one pinch.
  input.TouchMove(0, {775.0F, 500.0F});
  input.TouchMove(1, {1025.0F, 500.0F});
  Step();
  ASSERT_FALSE(pinches.empty());
  EXPECT_FLOAT_EQ(pinches.back(), -2.0F) << "50 px wider ÷ −25";
  pinches.clear();
  input.TouchMove(0, {800.0F, 500.0F});
  input.TouchMove(1, {1000.0F, 500.0F});
  Step();
  ASSERT_FALSE(pinches.empty());
  EXPECT_FLOAT_EQ(pinches.back(), 2.0F);
  EXPECT_TRUE(drags.empty()) << "two fingers pinch, they do not drag";
}

TEST_F(MobileDragTest, TheMouseDragsLikeAFingerAndItsWheelPinches) {
  input.SetMousePosition({900.0F, 500.0F});
  Step();
  input.PressMouseButton(0);
  Step();
  input.SetMousePosition({880.0F, 530.0F});
  Step();
  ASSERT_FALSE(drags.empty());
  // The mouse went 20 left and 30 up. As with a finger, the axes swap and change sign: -30 / 20 ×
  // 2 = -3 and 20 / 20 × 2 = 2.
  EXPECT_EQ(drags.back(), (engine::Vector2{-3.0F, 2.0F}));
  // Released first, so the pinch can come only from the wheel.
  input.ReleaseMouseButton(0);
  input.Scroll({0.0F, 1.0F});
  Step();
  ASSERT_EQ(pinches.size(), 1U);
  EXPECT_LT(pinches[0], 0.0F) << "wheel up zooms in, as spreading does";
}

// The consumers of the touch area's events.
class DragConsumersTest : public testing_support::EngineTest {};

TEST_F(DragConsumersTest, DragTransformNeverPitchesOutside0To75) {
  engine::GameObject& pivot = engine::GameObject::Create("Pivot");
  pivot.transform().SetEulerAngles({20.0F, 10.0F, 0.0F});
  auto& dragged = pivot.AddComponent<game::DragTransform>();
  Step();
  // The orbit takes over the pivot's own angles, so the first drag continues from there instead of
  // jumping.
  EXPECT_NEAR(dragged.orbit.x, 20.0F, 1e-3F);
  EXPECT_NEAR(dragged.orbit.y, 10.0F, 1e-3F);
  const auto pitch = [&] { return Wrapped(pivot.transform().eulerAngles().x); };
  // Pushes up against 75 and then, from there, down against 0. The lowest and highest pitch are
  // tracked on every frame, so going past a limit for a moment would be caught even if the pitch
  // came back.
  for (const float push : {30.0F, -30.0F}) {
    float low = 1e9F;
    float high = -1e9F;
    for (int i = 0; i < 60; ++i) {
      dragged.OnDrag({push, 0.0F});
      Step();
      low = std::min(low, pitch());
      high = std::max(high, pitch());
    }
    EXPECT_GE(low, -1e-3F) << push;
    EXPECT_LE(high, 75.0F + 1e-3F) << push;
    // The pivot eases towards its target, so it gets time to arrive before the exact limit is
    // compared.
    StepSeconds(2.0);
    EXPECT_NEAR(pitch(), push > 0.0F ? 75.0F : 0.0F, 0.05F);
  }
  dragged.OnDrag({0.0F, 30.0F});
  StepSeconds(2.0);
  // Starting from 10, a drag of 30 is subtracted: 10 - 30 = -20.
  EXPECT_NEAR(Wrapped(pivot.transform().eulerAngles().y), -20.0F, 0.05F) << "a drag's y turns back";
}

TEST_F(DragConsumersTest, OrbitCameraDragTurnsTheVirtualCamerasOrbit) {
  engine::GameObject& target = engine::GameObject::Create("Stand");
  engine::GameObject& main = engine::GameObject::Create("Main Camera");
  main.tag = engine::Camera::kMainCameraTag;
  auto& output = main.AddComponent<engine::Camera>();
  engine::GameObject& object = engine::GameObject::Create("Orbit");
  auto& body = object.AddComponent<game::OrbitalTransposer>();
  body.follow = &target.transform();
  body.radius = 5.0F;
  body.height = 0.0F;
  body.lookHeight = 0.0F;
  auto& virtualCamera = object.AddComponent<game::VirtualCamera>();
  virtualCamera.fieldOfView = 35.0F;
  // Added last, because it looks for the transposer while it is being created and has to find it
  // on the same object.
  auto& orbit = object.AddComponent<game::OrbitCameraDrag>();
  EXPECT_EQ(orbit.orbitalTransposer.Get(), &body) << "found on the virtual camera";
  // The y of the drag drives the horizontal axis with its sign reversed, so -90 becomes 90.
  orbit.OnDragEvent({7.0F, -90.0F});
  EXPECT_FLOAT_EQ(body.xAxisValue, 90.0F);
  Step();
  // A quarter turn: from behind (−z) to the target's left... at +x.
  EXPECT_NEAR(output.transform().position().x, -5.0F, 1e-3F);
  EXPECT_NEAR(output.transform().position().z, 0.0F, 1e-3F);
  // From (-5, 0, 0) the target at the origin lies straight along +x, hence a forward x of 1.
  EXPECT_NEAR(output.transform().forward().x, 1.0F, 1e-3F) << "looks at the target";
  EXPECT_EQ(output.fieldOfView, 35.0F);
}

TEST_F(DragConsumersTest, ShakeOffsetsTheCameraAndTransitionsZoomIn) {
  engine::GameObject& object = engine::GameObject::Create("Cam");
  object.transform().SetLocalPosition({0.0F, 1.0F, 0.0F});
  auto& camera = object.AddComponent<engine::Camera>();
  auto& shake = object.AddComponent<game::CameraShake>();
  shake.cam = &object.transform();
  shake.camComponent = &camera;
  StepSeconds(0.3);
  // Acts at once. No frame passes before the time is read below, so the test computes its value
  // from the same moment as the shake.
  shake.ConstantShake(2.0F);
  const float t = engine::Time::time();
  // PingPong runs between 0 and 2, so less 1 it swings between -1 and 1, and at strength 2 the
  // result stays within 6 × 0.25 = 1.5. The camera moves by a tenth of that.
  const float x = 2.0F * 3.0F * (engine::PingPong(t * 25.0F / 3.0F, 2.0F) - 1.0F) * 0.25F;
  EXPECT_FLOAT_EQ(shake.shake.x, x);
  EXPECT_FLOAT_EQ(object.transform().localPosition().x, x / 10.0F);
  // The camera rests at height 1, yet y is near 0 here: the shake replaces the local position
  // instead of adding to it.
  EXPECT_LE(std::fabs(object.transform().localPosition().y), 0.05F + 1e-6F);
  // Strength 0 ends the shake and puts the camera back at its resting position.
  shake.ConstantShake(0.0F);
  EXPECT_EQ(object.transform().localPosition(), (engine::Vector3{0.0F, 1.0F, 0.0F}));
  shake.SetFOV(33.0F);
  EXPECT_EQ(camera.fieldOfView, 33.0F);

  auto& transitions = object.AddComponent<game::CameraTransitions>();
  transitions.cam = &camera;
  Step(2);
  // The transition sets its own start of 60, regardless of the 33 left by SetFOV, and within a
  // second it lands on 42.
  EXPECT_GT(camera.fieldOfView, 55.0F) << "starts from 60";
  StepSeconds(1.0);
  EXPECT_FLOAT_EQ(camera.fieldOfView, 42.0F);
}

}  // namespace
