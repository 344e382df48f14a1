/*
 * Drives simulated cars and checks how they move, with tolerances wide enough for a physics
 * simulation. A typical test spawns a car, lets it settle or reach a speed, writes its input, runs
 * physics for a time or until a condition holds, and then reads speed, gear, heading or wheel
 * state. Others set the body's velocity or pose directly to test readings and the reset. The last
 * test builds a small four-wheeled vehicle by hand, with the controller added before its wheels.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Objects.h"
#include "engine/core/math/MathUtil.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "kit/CarController.h"
#include "kit/SpeedUnit.h"
#include "tests/kit/KitFixture.h"

namespace kit_tests {
namespace {

using CarDrivingTest = KitTest;

TEST_F(CarDrivingTest, FullThrottlePasses100KmhWithin15Seconds) {
  kit::CarController& car = SpawnCar();
  RunPhysics(0.5F);  // settle on the springs
  car.input().throttle = 1.0F;
  // A time under the limit means the condition was met. Otherwise the run ends at the limit and
  // the next check fails, reporting the speed reached.
  const float taken = RunUntil(15.0F, [&] { return car.speedPerHour() > 100.0F; });
  EXPECT_LT(taken, 15.0F) << "speed after 15 s: " << car.speedPerHour() << " km/h";
  EXPECT_GE(car.currentGear(), 2) << "the automatic box never shifted";
  EXPECT_GT(car.transform().position().z, 50.0F) << "drove forward";
  EXPECT_LT(std::fabs(TurnedFrom(car, engine::Vector3::Forward())), 3.0F) << "kept straight";
}

TEST_F(CarDrivingTest, BrakingStopsTheCarAndItStaysStopped) {
  kit::CarController& car = SpawnCar();
  AccelerateTo(car, 80.0F);
  // Negative throttle brakes while the car rolls forward, but from rest it selects reverse, so the
  // same input has two meanings.
  car.input().throttle = -1.0F;
  const float stopping = RunUntil(10.0F, [&] {
    // Speed along the car's nose is signed, unlike currentSpeed, so a car already rolling
    // backwards also ends the wait. The gear check then tells whether reverse came in too early.
    return engine::Vector3::Dot(car.rigidbody()->velocity(), car.transform().forward()) < 0.6F;
  });
  EXPECT_LT(stopping, 5.0F) << "brakes too weak";
  EXPECT_GE(car.currentGear(), 1) << "reverse before the car had stopped";
  // Released as soon as the car has almost stopped, because holding it would go on into reverse.
  car.input().throttle = 0.0F;
  RunPhysics(2.0F);
  EXPECT_LT(car.currentSpeed(), 0.1F) << "gear " << car.currentGear();
}

TEST_F(CarDrivingTest, HoldingBrakeFromRestReversesWithNegativeGear) {
  kit::CarController& car = SpawnCar();
  RunPhysics(0.5F);
  car.input().throttle = -1.0F;
  RunPhysics(3.0F);
  EXPECT_EQ(car.currentGear(), -1);
  EXPECT_LT(engine::Vector3::Dot(car.rigidbody()->velocity(), car.transform().forward()), -2.0F);
}

TEST_F(CarDrivingTest, SteeringTurnsTheWayItIsGiven) {
  struct Case {
    float steering;
    // Multiplying by the sign turns a left turn into a positive number, so one lower limit serves
    // both directions.
    float sign;
  };
  for (const Case c : {Case{1.0F, 1.0F}, Case{-1.0F, -1.0F}, Case{0.4F, 1.0F}}) {
    SCOPED_TRACE(c.steering);
    kit::CarController& car = SpawnCar({c.steering * 100.0F, 0.0F, 0.0F});
    AccelerateTo(car, 30.0F);
    const engine::Vector3 before = car.transform().forward();
    // The values are steering, throttle and handbrake, in that order, followed by one more flag. A
    // little throttle keeps the car moving through the turn.
    car.input() = kit::VehicleInput{c.steering, 0.3F, false, false};
    RunPhysics(1.5F);
    EXPECT_GT(TurnedFrom(car, before) * c.sign, 15.0F);
    EXPECT_GT(car.steerAngle() * c.sign, 0.0F);
    engine::Destroy(car.gameObject());
    // The frame after Destroy lets the car go before the next case spawns its own.
    Step();
  }
}

TEST_F(CarDrivingTest, HandbrakeTurnSlidesTheRearWheelsWhileStraightRollingDoesNot) {
  kit::CarController& car = SpawnCar();
  AccelerateTo(car, 60.0F);
  car.input().throttle = 0.2F;
  float straight = 0.0F;
  // Keeps the largest slip seen during the run, since a slide may be over by the time it ends.
  RunPhysics(1.0F, [&] { straight = std::max(straight, RearSideways(car)); });
  EXPECT_LT(straight, 0.1F);

  car.input() = kit::VehicleInput{1.0F, 0.0F, true, false};
  float sliding = 0.0F;
  RunPhysics(1.5F, [&] { sliding = std::max(sliding, RearSideways(car)); });
  EXPECT_GT(sliding, 0.5F);
}

TEST_F(CarDrivingTest, ResetStopsLiftsAndUprightsKeepingHeading) {
  kit::CarController& car = SpawnCar();
  RunPhysics(0.5F);
  engine::Transform& frame = car.transform();
  // Pitched by 10 degrees and rolled by 170, so nearly on its roof, with heading 73. Only the
  // heading may survive the reset.
  frame.SetPositionAndRotation({3.0F, 0.8F, 4.0F}, engine::Quaternion::Euler(10.0F, 73.0F, 170.0F));
  car.rigidbody()->SetVelocity({5.0F, 1.0F, 2.0F});
  car.rigidbody()->SetAngularVelocity({1.0F, 2.0F, 0.5F});
  car.input().throttle = 1.0F;

  car.Reset();

  EXPECT_GT(engine::Vector3::Dot(frame.up(), engine::Vector3::Up()), 0.999F);
  // DeltaAngle takes the shortest way round, so a heading read back in another turn of 360 degrees
  // still compares correctly.
  EXPECT_NEAR(engine::DeltaAngle(frame.eulerAngles().y, 73.0F), 0.0F, 0.5F);
  // The lift is added to the height the car had, not to the ground's.
  EXPECT_NEAR(frame.position().y, 0.8F + car.resetHeight, 1e-4F);
  EXPECT_NEAR(frame.position().x, 3.0F, 1e-4F);
  EXPECT_LT(car.rigidbody()->velocity().magnitude(), 1e-4F);
  EXPECT_LT(car.rigidbody()->angularVelocity().magnitude(), 1e-4F);
  // Full throttle was set before the reset. If it stayed, the car would drive off during the drop
  // that follows.
  EXPECT_EQ(car.input().throttle, 0.0F);
  RunPhysics(2.0F);
  EXPECT_GT(engine::Vector3::Dot(frame.up(), engine::Vector3::Up()), 0.99F)
      << "landed on its wheels";
}

TEST_F(CarDrivingTest, DrivenWheelsChangeOnlyWhenTheCarInitialisesAgain) {
  kit::CarController& car = SpawnCar();
  RunPhysics(0.2F);
  // Swaps the drive to wheels 0 and 1, the front pair. The flags alone change nothing: torque
  // still goes to the rear until Initialize reads them again.
  for (int i = 0; i < 4; ++i)
    car.wheels[static_cast<std::size_t>(i)]->DriveWheel = i < 2;
  car.input().throttle = 1.0F;
  RunPhysics(0.5F);
  EXPECT_EQ(car.wheels[0]->collider()->motorTorque, 0.0F) << "front driven before Initialize";
  EXPECT_GT(car.wheels[2]->collider()->motorTorque, 0.0F);

  car.Initialize();
  RunPhysics(0.5F);
  EXPECT_GT(car.wheels[0]->collider()->motorTorque, 0.0F);
  EXPECT_GT(car.wheels[1]->collider()->motorTorque, 0.0F);
  EXPECT_EQ(car.wheels[2]->collider()->motorTorque, 0.0F);
  EXPECT_EQ(car.wheels[3]->collider()->motorTorque, 0.0F);
  EXPECT_EQ(car.drivenWheelCount(), 2);
}

TEST_F(CarDrivingTest, InitialiseMovesTheBodyCentreOfMassToTheMarker) {
  kit::CarController& car = SpawnCar();
  car.centerOfMass->SetLocalPosition({0.0F, 0.2F, 0.4F});
  car.Initialize();
  EXPECT_TRUE(engine::Approximately(car.rigidbody()->centerOfMass(), {0.0F, 0.2F, 0.4F}));
}

TEST_F(CarDrivingTest, SpeedReadingsFollowTheVelocity) {
  kit::CarController& car = SpawnCar();
  RunPhysics(0.2F);
  // 10 m/s, 30 degrees to the right of the car's nose.
  const float angle = 30.0F * engine::kDeg2Rad;
  // The readings follow at once, with no physics step in between. 10 m/s is 36 km/h or about
  // 22.369 mph. The angle is positive to the right of the nose and negative to the left, and a
  // standstill gives 0.
  car.rigidbody()->SetVelocity({10.0F * std::sin(angle), 0.0F, 10.0F * std::cos(angle)});
  EXPECT_NEAR(car.currentSpeed(), 10.0F, 1e-3F);
  EXPECT_NEAR(car.speedPerHour(), 36.0F, 1e-2F);
  EXPECT_NEAR(car.velocityAngle(), 30.0F, 0.1F);
  car.speedUnit = kit::SpeedUnit::kMilesPerHour;
  EXPECT_NEAR(car.speedPerHour(), 22.369F, 1e-2F);
  car.rigidbody()->SetVelocity({-1.0F, 0.0F, 0.0F});
  EXPECT_NEAR(car.velocityAngle(), -90.0F, 0.1F);
  car.rigidbody()->SetVelocity({});
  EXPECT_EQ(car.velocityAngle(), 0.0F);
}

TEST_F(CarDrivingTest, BoundsCoverTheBody) {
  // Spawned away from the origin, so the centre check shows that the bounds are in world space.
  kit::CarController& car = SpawnCar({10.0F, 0.0F, 0.0F});
  RunPhysics(0.1F);
  const engine::Bounds box = car.bounds();
  EXPECT_NEAR(box.size().x, 1.8F, 0.05F);
  EXPECT_NEAR(box.size().z, 4.2F, 0.05F);
  EXPECT_NEAR(box.center.x, 10.0F, 0.05F);
}

}  // namespace
}  // namespace kit_tests

namespace kit_tests {
namespace {

TEST_F(KitTest, ControllerAddedBeforeItsWheelsPicksThemUp) {
  engine::GameObject& root = engine::GameObject::Create("Kart");
  root.AddComponent<engine::Rigidbody>().mass = 300.0F;
  auto& car = root.AddComponent<kit::CarController>();  // outside a build: created at once
  // Without this the player's controls could replace the throttle written below.
  car.playerControlled = false;
  ASSERT_TRUE(car.wheels.empty());
  for (const float z : {0.6F, -0.6F}) {
    for (const float x : {-0.5F, 0.5F}) {
      engine::GameObject& object = engine::GameObject::Create("Wheel", &root.transform());
      object.transform().SetLocalPosition({x, 0.4F, z});
      auto& collider = object.AddComponent<engine::WheelCollider>();
      collider.radius = 0.25F;
      collider.suspensionSpring = engine::JointSpring{15000.0F, 1500.0F, 0.3F};
      // The drive flag is set before any physics runs, so it is already in place when the
      // controller collects the wheels, and all four count as driven.
      object.AddComponent<kit::Wheel>().DriveWheel = true;
    }
  }
  car.input().throttle = 1.0F;
  RunPhysics(2.0F);
  EXPECT_EQ(car.wheels.size(), 4U);
  EXPECT_EQ(car.drivenWheelCount(), 4);
  EXPECT_GT(car.transform().position().z, 2.0F);
}

}  // namespace
}  // namespace kit_tests
